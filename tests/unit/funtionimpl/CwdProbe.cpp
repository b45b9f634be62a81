// Started by the product-start tests: records the folder it was started in, in that folder.
#include <filesystem>
#include <fstream>
#include <system_error>

int main()
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    if (error) return 2;
    std::ofstream out(folder / "cwd.txt", std::ios::binary);
    out << folder.string();
    return out ? 0 : 1;
}
