#include "Platform.h"
#include "WideText.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

// Every call here is a wide-character one: paths and values (C:\Users\José)
// leave Windows as UTF-16 and are handed on as UTF-8. The narrow calls would
// give them in the system's code page instead.

namespace sv::platform
{
std::string readRegistryValue (const std::string& key)
{
    // key = "HKEY_LOCAL_MACHINE\<sub key>\<value name>"
    const std::string root = "HKEY_LOCAL_MACHINE\\";
    auto lastSeparator = key.find_last_of ('\\');

    if (key.rfind (root, 0) != 0 || lastSeparator == std::string::npos || lastSeparator < root.size())
        return {};

    auto subKey = key.substr (root.size(), lastSeparator - root.size());
    auto valueName = key.substr (lastSeparator + 1);

    wchar_t buffer[2048] {};
    DWORD size = sizeof (buffer) - sizeof (wchar_t);
    DWORD type = 0;

    if (RegGetValueW (HKEY_LOCAL_MACHINE, toWide (subKey).c_str(), toWide (valueName).c_str(),
                      RRF_RT_REG_SZ | RRF_RT_REG_DWORD, &type, buffer, &size) != ERROR_SUCCESS)
        return {};

    if (type == REG_DWORD)
        return std::to_string (*reinterpret_cast<DWORD*> (buffer));

    return fromWide (buffer);
}

bool openWithShell (const std::string& path)
{
    if (auto* log = _wgetenv (L"SONVELLA_OPEN_LOG"); log != nullptr && *log != 0)
    {
        if (auto* file = _wfopen (log, L"ab"))
        {
            std::fprintf (file, "%s\n", path.c_str());
            std::fclose (file);
            return true;
        }
        return false;
    }

    auto result = (INT_PTR) ShellExecuteW (nullptr, L"open", toWide (path).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return result > 32;
}

std::string userAppDataFolder()
{
    wchar_t buffer[MAX_PATH] {};

    if (FAILED (SHGetFolderPathW (nullptr, CSIDL_APPDATA, nullptr, 0, buffer)))
        return {};

    return fromWide (buffer);
}

char pathSeparator()
{
    return '\\';
}

// A Windows build names its inner module after the bundle's contents, not
// its folder, so a move is a plain move with the old build kept aside.
bool replaceBundle (const std::string& sourceText, const std::string& targetText)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // A narrow std::filesystem path is read in the system's code page.
    const auto source = fs::u8path (sourceText), target = fs::u8path (targetText);

    if (sourceText.empty() || targetText.empty() || ! fs::exists (source, error))
        return false;

    auto previous = target;
    previous += ".previous";
    fs::remove_all (previous, error);

    const bool hadTarget = fs::exists (target, error);

    if (hadTarget)
    {
        fs::rename (target, previous, error);

        if (error)
            return false;
    }

    fs::rename (source, target, error);

    if (error)
    {
        if (hadTarget)
            fs::rename (previous, target, error);

        return false;
    }

    fs::remove_all (previous, error);
    return true;
}

bool pluginBuildIsBundleFolder()
{
    return false;
}

std::string hostProgramFileName()
{
    return "SonvellaDaw.exe";
}

// JUCE hands a second launch to the running instance itself on Windows.
bool sendToRunningInstance (const std::string&, const std::string&)
{
    return false;
}

std::unique_ptr<InstanceListener> listenForOtherInstances (const std::string&, std::function<void (std::string)>)
{
    return nullptr;
}

std::unique_ptr<QuitRequestListener> listenForQuitRequests (std::function<void()>)
{
    return nullptr;
}
bool pipeServerGone (const std::string&)
{
    return false;
}
} // namespace sv::platform
