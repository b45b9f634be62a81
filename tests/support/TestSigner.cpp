/*
 * Signs a PE file with osslsigncode on non-Windows builds; on Windows, available and sign both
 * report failure. sign writes the signer's certificates, its key and any extra certificates to PEM
 * files named after the output. It then starts the tool without a shell, with stdout and stderr
 * sent to a log file. Afterwards it reads the log back and removes the temporary files. available
 * searches PATH for an executable osslsigncode.
 */
#include "TestSigner.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace testsupport {
namespace {

constexpr const char* Tool = "osslsigncode";

#ifndef _WIN32
bool writeText(const std::string& path, const std::string& text)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && written;
}

// Returns an empty string when the file cannot be opened, for example when the tool never started.
std::string readText(const std::string& path)
{
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

// Runs the tool without a shell, its output going to logPath; true when it exits with 0.
bool run(const std::vector<std::string>& args, const std::string& logPath)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 of the child is the log file, truncated and created with mode 0600.
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Stderr becomes a copy of stdout, so both streams end up in one log.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv;
    // argv needs char*; the strings in args outlive the spawn, so their buffers stay valid.
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp looks argv[0] up on PATH and returns an error number; a non-zero value means no
    // child was started.
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    // Retries until waitpid succeeds, for example after being interrupted by a signal.
    while (waitpid(pid, &status, 0) < 0) {}
    // A child killed by a signal counts as failure, as does any non-zero exit status.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
#endif

}  // namespace

bool TestSigner::available()
{
#ifdef _WIN32
    return false;
#else
    const char* path = std::getenv("PATH");
    // PATH is split on ':' and empty entries are skipped: "/a::/b" checks only /a and /b.
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && access((dir + "/" + Tool).c_str(), X_OK) == 0) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
#endif
}

bool TestSigner::sign(const std::string& inPath, const std::string& outPath, const TestCertificate& signer,
                      const TestSignOptions& options, std::string* log)
{
#ifdef _WIN32
    (void)inPath, (void)outPath, (void)signer, (void)options;
    if (log) *log = "osslsigncode cannot run from the Windows build";
    return false;
#else
    // The temporary files are named after outPath, so signings into different outputs use
    // different files.
    const std::string certs = outPath + ".certs.pem", key = outPath + ".key.pem", extra = outPath + ".extra.pem";
    const std::string logPath = outPath + ".log";
    // Removes any earlier output, so that a failed run cannot leave an older file in its place.
    std::remove(outPath.c_str());
    std::vector<std::string> args = {Tool, "sign", "-certs", certs, "-key", key};
    if (!options.extraCertsPem.empty()) {
        args.insert(args.end(), {"-ac", extra});
    }
    args.insert(args.end(), {"-n", options.description, "-h", options.hash, "-in", inPath, "-out", outPath});
    // The full chain is used when present; otherwise the certificate alone.
    bool ok = writeText(certs, signer.chainPem.empty() ? signer.certPem : signer.chainPem) &&
              writeText(key, signer.keyPem) &&
              (options.extraCertsPem.empty() || writeText(extra, options.extraCertsPem));
    ok = ok && run(args, logPath);
    // The log is read even on failure, so the caller can see why the tool failed.
    if (log) *log = readText(logPath);
    // All four paths are removed, including ones never created; removing a missing file simply
    // fails.
    for (const auto* p : {&certs, &key, &extra, &logPath}) std::remove(p->c_str());
    return ok;
#endif
}

}  // namespace testsupport
