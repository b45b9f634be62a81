// The texts and decisions of an installation run that depend on nothing but their inputs: the
// download-time bucket, the install-time text, the resume marker's verdict, the exception report's
// body, the product page label of a language and the install label's format.
#pragma once

#include <cstdint>
#include <string>

// "0s" for no whole second, else the ten-second bucket the seconds fall in: 1 to 10 give
// "[1~10s]", 11 to 20 "[11~20s]".
std::string DownloadTimeText(std::uint32_t seconds);

// Minutes, cut to two decimals, shown with one: "%.1f".
std::string InstallMinutesText(std::uint32_t milliseconds);

// The marker's first line is "<version>###<md5>". The partial download beside it is stale when
// the version differs or the MD5, lower-cased, is neither expected value; a line without "###"
// has both parts empty.
bool IsStalePartialDownload(const std::wstring& markerLine, const std::wstring& version, const std::wstring& md5,
                            const std::wstring& md5Extra);

// The form body of the exception report; empty when both checks passed.
std::string ExceptionReportBody(bool md5Ok, bool signatureOk, int downloaderId, int loadSource);

// The descriptor label that holds the product page of a language; nullptr outside 0-19.
const wchar_t* ProductPageLabel(int languageIndex);

// Only a web page is handed to the shell.
bool IsWebUrl(const std::wstring& url);
