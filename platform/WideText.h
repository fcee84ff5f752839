#pragma once

// Windows only: the product's text is UTF-8, Windows' own is UTF-16.

#include <string>

#include <windows.h>

namespace sv::platform
{
/** UTF-8 to UTF-16 for the wide-character Windows calls. */
inline std::wstring toWide (const std::string& text)
{
    if (text.empty())
        return {};

    auto length = MultiByteToWideChar (CP_UTF8, 0, text.data(), (int) text.size(), nullptr, 0);
    std::wstring wide ((size_t) length, L'\0');
    MultiByteToWideChar (CP_UTF8, 0, text.data(), (int) text.size(), wide.data(), length);
    return wide;
}

/** UTF-16 from a Windows call to UTF-8. */
inline std::string fromWide (const std::wstring& text)
{
    if (text.empty())
        return {};

    auto length = WideCharToMultiByte (CP_UTF8, 0, text.data(), (int) text.size(), nullptr, 0, nullptr, nullptr);
    std::string narrow ((size_t) length, '\0');
    WideCharToMultiByte (CP_UTF8, 0, text.data(), (int) text.size(), narrow.data(), length, nullptr, nullptr);
    return narrow;
}
} // namespace sv::platform
