#pragma once

#include <boost/interprocess/shared_memory_object.hpp>

#include <memory>
#include <string>

/** The relay's channels to the collaboration client (its shared segment and
    its pipe) are used only when they belong to the user the relay runs as:
    another account must neither read the track's audio nor speak for the
    client. One implementation per platform, chosen by the build. */
namespace sv::platform
{
/** Opens the named Boost.Interprocess shared-memory object for reading and
    writing, creating it for this user alone (owner read and write only) when
    it does not exist. An existing object that belongs to another account, or
    that is not a plain shared-memory object, is left untouched and closed:
    the text says why, and segment stays empty. Returns "" when segment holds
    an object of this user. Throws the library's interprocess_exception as
    the library does. An object of this user that others can open is
    limited to this user first; when that fails it is not used either. */
std::string openOwnSegment (const std::string& name, boost::interprocess::shared_memory_object& segment);

/** A pipe checked to be this user's, held while a connection is made to it. */
class OwnPipe
{
public:
    virtual ~OwnPipe() = default;

    /** The name under which JUCE's pipe opens exactly the checked pipe, for
        as long as this object lives. */
    virtual std::string connectName() const = 0;
};

/** The outcome of looking at a pipe before connecting to it. */
struct PipeCheck
{
    /** Set when the pipe exists and is this user's. */
    std::unique_ptr<OwnPipe> pipe;

    /** Why an existing pipe is not used; "" when it is used or does not exist. */
    std::string refusal;
};

/** Looks at the pipe a client would open under pipeName (JUCE's pipe name: a
    relative name, or on Linux an absolute path) without reading or writing
    it. On Linux both FIFOs must be FIFOs (not links) owned by this user;
    ones that others can open are limited to this user first, and not used
    when that fails. */
PipeCheck checkOwnPipe (const std::string& pipeName);
} // namespace sv::platform
