# Downloaded code (the plug-in build, the installer) is only used once its
# signature checks out. Where the operating system has no code signing of its
# own (Linux), builds are published with a detached Ed25519 signature object
# ("<key>.sig") and the host trusts exactly one public key, compiled in.
#
# Release builds set SV_CODE_SIGNING_PUBLIC_KEY to the release key. Otherwise
# the build trusts its own development key, created on first configure, with
# which the local object store's publishing signs.
find_program(SV_OPENSSL_EXECUTABLE openssl REQUIRED)

set(SV_CODE_SIGNING_KEY "${CMAKE_BINARY_DIR}/signing/development-key.pem" CACHE FILEPATH
    "Ed25519 private key (PEM) that signs what the local object store publishes; created when missing")
set(SV_CODE_SIGNING_PUBLIC_KEY "" CACHE STRING
    "Hex of the Ed25519 public key whose signatures the host trusts; empty: the key of SV_CODE_SIGNING_KEY")

if(NOT EXISTS "${SV_CODE_SIGNING_KEY}")
    get_filename_component(key_folder "${SV_CODE_SIGNING_KEY}" DIRECTORY)
    file(MAKE_DIRECTORY "${key_folder}")
    execute_process(
        COMMAND "${SV_OPENSSL_EXECUTABLE}" genpkey -algorithm ed25519 -out "${SV_CODE_SIGNING_KEY}"
        RESULT_VARIABLE key_result)
    if(NOT key_result EQUAL 0)
        message(FATAL_ERROR "Could not create the development signing key ${SV_CODE_SIGNING_KEY}")
    endif()
    file(CHMOD "${SV_CODE_SIGNING_KEY}" PERMISSIONS OWNER_READ OWNER_WRITE)
endif()

set(SV_TRUSTED_PUBLIC_KEY "${SV_CODE_SIGNING_PUBLIC_KEY}")

if(SV_TRUSTED_PUBLIC_KEY STREQUAL "")
    set(public_der "${CMAKE_BINARY_DIR}/signing/public-key.der")
    execute_process(
        COMMAND "${SV_OPENSSL_EXECUTABLE}" pkey -in "${SV_CODE_SIGNING_KEY}" -pubout -outform DER -out "${public_der}"
        RESULT_VARIABLE public_result)
    if(NOT public_result EQUAL 0)
        message(FATAL_ERROR "Could not read the public key of ${SV_CODE_SIGNING_KEY}")
    endif()
    # The raw Ed25519 key is the last 32 bytes of its DER form.
    file(READ "${public_der}" public_hex HEX)
    string(LENGTH "${public_hex}" public_length)
    math(EXPR raw_start "${public_length} - 64")
    string(SUBSTRING "${public_hex}" ${raw_start} 64 SV_TRUSTED_PUBLIC_KEY)
endif()

if(NOT SV_TRUSTED_PUBLIC_KEY MATCHES "^[0-9a-fA-F]+$")
    message(FATAL_ERROR "SV_CODE_SIGNING_PUBLIC_KEY must be 64 hexadecimal digits")
endif()
string(LENGTH "${SV_TRUSTED_PUBLIC_KEY}" trusted_length)
if(NOT trusted_length EQUAL 64)
    message(FATAL_ERROR "SV_CODE_SIGNING_PUBLIC_KEY must be 64 hexadecimal digits")
endif()
