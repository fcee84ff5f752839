/*
 * Holds each relay log line as a compile-time constant, so every thread writes the same text for
 * the same event.
 */
#pragma once

namespace sv
{
/** Every line the relay writes to its log file, kept exactly as they stand
    (spelling included) because log readers match them. A text ending in ": "
    or " " is followed by a value. */
namespace RelayLogText
{
    inline constexpr const char* welcome = "Relay Tests";
    inline constexpr const char* creatingEditor = "Creating editor...";
    inline constexpr const char* launchingLoop = "trying to launch connectionLoop thread start...";
    inline constexpr const char* sendingCommand = "Sending command: ";
    inline constexpr const char* failSendingCommand = "FAIL Sending command: ";
    // Followed by the connection loop's thread id.
    inline constexpr const char* loopStarted = "Connection loop has started, ID : ";
    // Written when the pipe still counts as connected but the shared block's peerOnline flag reads
    // zero, just before the loop drops the pipe.
    inline constexpr const char* manualDisconnect = "Host offline, but connection thinks we still online. Manually disconnecting...";
    inline constexpr const char* standalonePath = "standalone Path: ";
    inline constexpr const char* connectThreadStarting = "connection thread starting";
    // Followed by the connect thread's id, once per tryConnect call.
    inline constexpr const char* connectThreadRunning = "connection thread running, ID : ";
    inline constexpr const char* tryingToConnect = "Trying to connect to standalone...";
    // Written after each failed attempt, which is then followed by a 200 ms pause.
    inline constexpr const char* attemptTimedOut = "Timeout connecting to standalone, continuing...";
    inline constexpr const char* connected = "Relay connected to the standalone!";
    // tryConnect appends 3 minus the failed cycles so far, then cycleFailedSuffix: the first
    // failed cycle writes 2.
    inline constexpr const char* cycleFailed = "ERROR relay failed to connect to the standalone! Tryinhg again "; // + count + "times"
    inline constexpr const char* cycleFailedSuffix = "times";
    inline constexpr const char* connectInterrupted = "connection thread interuppted manually";
    inline constexpr const char* connectThreadEnding = "connection thread ending...";
    inline constexpr const char* shuttingDown = "Relay shutting down..";
    inline constexpr const char* disconnected = "Relay disconnected";
    inline constexpr const char* receivingMessage = "Receiving message: ";
    inline constexpr const char* sharedMemoryCreated = "Shared memory created sucessfully";
    inline constexpr const char* sharedMemoryError = "Shared memory error: ";
    // Followed by the platform's refusal text, logged only when it differs from the previous
    // refusal.
    inline constexpr const char* pipeRefused = "Pipe not used: ";
} // namespace RelayLogText
} // namespace sv
