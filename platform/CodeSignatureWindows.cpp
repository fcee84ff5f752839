// Windows builds and installers carry their Authenticode signature inside the
// file; the system's trust verification checks it and its certificate chain.
#include "platform/Platform.h"

#include <windows.h>
#include <softpub.h>
#include <wintrust.h>

#include <filesystem>

namespace sv::platform
{
const char* codeSignatureSuffix()
{
    return "";
}

bool isTrustedCode (const std::string& path, const std::string&)
{
    const auto widePath = std::filesystem::u8path (path).wstring();

    WINTRUST_FILE_INFO fileInfo {};
    fileInfo.cbStruct = sizeof (fileInfo);
    fileInfo.pcwszFilePath = widePath.c_str();

    WINTRUST_DATA trustData {};
    trustData.cbStruct = sizeof (trustData);
    trustData.dwUIChoice = WTD_UI_NONE;
    trustData.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    trustData.dwUnionChoice = WTD_CHOICE_FILE;
    trustData.pFile = &fileInfo;
    trustData.dwStateAction = WTD_STATEACTION_VERIFY;

    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const auto status = WinVerifyTrust (static_cast<HWND> (INVALID_HANDLE_VALUE), &action, &trustData);

    trustData.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust (static_cast<HWND> (INVALID_HANDLE_VALUE), &action, &trustData);

    return status == ERROR_SUCCESS;
}
} // namespace sv::platform
