#include "platform/OwnChannels.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <vector>

namespace sv::platform
{
namespace bip = boost::interprocess;

namespace
{
/** A SID that the process's token names: its user or its default owner. */
std::vector<unsigned char> tokenSid (TOKEN_INFORMATION_CLASS kind)
{
    HANDLE token = nullptr;

    if (! OpenProcessToken (GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};

    DWORD size = 0;
    GetTokenInformation (token, kind, nullptr, 0, &size);
    std::vector<unsigned char> buffer (size);

    if (size == 0 || ! GetTokenInformation (token, kind, buffer.data(), size, &size))
        buffer.clear();

    CloseHandle (token);
    return buffer;
}

PSID sidOf (std::vector<unsigned char>& info, TOKEN_INFORMATION_CLASS kind)
{
    if (info.empty())
        return nullptr;

    return kind == TokenUser ? reinterpret_cast<TOKEN_USER*> (info.data())->User.Sid
                             : reinterpret_cast<TOKEN_OWNER*> (info.data())->Owner;
}

/** Security attributes that give this user, and nobody else, the file that
    Boost keeps the segment in (the common application-data folder is open to
    every account). */
class OwnerOnlyAttributes final
{
public:
    OwnerOnlyAttributes()
    {
        auto user = tokenSid (TokenUser);
        LPWSTR sidText = nullptr;

        if (auto* sid = sidOf (user, TokenUser); sid != nullptr && ConvertSidToStringSidW (sid, &sidText))
        {
            // Owned by the user, protected from inherited entries, full access for the user alone.
            const std::wstring sddl = L"O:" + std::wstring (sidText) + L"D:P(A;;GA;;;" + sidText + L")";
            LocalFree (sidText);

            if (ConvertStringSecurityDescriptorToSecurityDescriptorW (sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
            {
                attributes.nLength = sizeof (attributes);
                attributes.lpSecurityDescriptor = descriptor;
                attributes.bInheritHandle = FALSE;
            }
        }
    }

    ~OwnerOnlyAttributes()
    {
        if (descriptor != nullptr)
            LocalFree (descriptor);
    }

    bool valid() const noexcept { return descriptor != nullptr; }
    SECURITY_ATTRIBUTES* get() noexcept { return &attributes; }

private:
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    SECURITY_ATTRIBUTES attributes {};
};

/** Whether the file behind handle is owned by this user (or the token's
    default owner, as for an elevated process's files). */
bool ownedByThisUser (HANDLE handle)
{
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;

    if (GetSecurityInfo (handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr, &descriptor)
        != ERROR_SUCCESS)
        return false;

    auto user = tokenSid (TokenUser);
    auto defaultOwner = tokenSid (TokenOwner);
    auto* userSid = sidOf (user, TokenUser);
    auto* ownerSid = sidOf (defaultOwner, TokenOwner);

    const bool own = owner != nullptr
                     && ((userSid != nullptr && EqualSid (owner, userSid)) || (ownerSid != nullptr && EqualSid (owner, ownerSid)));
    LocalFree (descriptor);
    return own;
}

/** Windows named pipes are not checked: JUCE keeps the handle of its pipe to
    itself, and opening the pipe a second time to ask for the server's
    account would take the one instance the server offers. */
class NamedPipe final : public OwnPipe
{
public:
    explicit NamedPipe (std::string name) : name (std::move (name)) {}
    std::string connectName() const override { return name; }

private:
    std::string name;
};
} // namespace

std::string openOwnSegment (const std::string& name, bip::shared_memory_object& segment)
{
    OwnerOnlyAttributes ownerOnly;

    if (! ownerOnly.valid())
        return "\"" + name + "\": this user's account cannot be determined";

    bip::shared_memory_object object (bip::open_or_create, name.c_str(), bip::read_write, bip::permissions (ownerOnly.get()));
    auto handle = static_cast<HANDLE> (object.get_mapping_handle().handle);

    if (GetFileType (handle) != FILE_TYPE_DISK)
        return "\"" + name + "\" is not a shared-memory object";

    if (! ownedByThisUser (handle))
        return "\"" + name + "\" belongs to another account";

    segment.swap (object);
    return {};
}

PipeCheck checkOwnPipe (const std::string& pipeName)
{
    PipeCheck check;
    check.pipe = std::make_unique<NamedPipe> (pipeName);
    return check;
}
} // namespace sv::platform
