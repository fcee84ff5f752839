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

# Windows code carries its Authenticode signature inside the file. The host
# takes the system's verification of the signature and its chain, and then
# only the one publisher whose signing certificate's SHA-256 thumbprint the
# build names. Release builds set SV_CODE_SIGNING_THUMBPRINT to the release
# certificate's (`openssl x509 -in CERT -noout -fingerprint -sha256`; colons
# are allowed). Otherwise the build trusts its own development certificate,
# created on first configure beside the development key; it signs nothing
# that leaves the build folder, and Windows trusts it only where its
# certificate is installed as a root (the Windows tests do that in Wine).
if(WIN32)
    set(SV_CODE_SIGNING_CERTIFICATE "${CMAKE_BINARY_DIR}/signing/development-certificate.pem")
    set(SV_CODE_SIGNING_CERTIFICATE_KEY "${CMAKE_BINARY_DIR}/signing/development-certificate-key.pem")
    set(SV_CODE_SIGNING_THUMBPRINT "" CACHE STRING
        "SHA-256 thumbprint (64 hexadecimal digits) of the certificate whose Authenticode signatures the Windows host trusts; empty: the development certificate")

    if(NOT EXISTS "${SV_CODE_SIGNING_CERTIFICATE}" OR NOT EXISTS "${SV_CODE_SIGNING_CERTIFICATE_KEY}")
        file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/signing")
        execute_process(
            COMMAND "${SV_OPENSSL_EXECUTABLE}" req -x509 -newkey rsa:3072 -nodes -sha256 -days 3650
                    -subj "/CN=Sonvella development publisher"
                    -addext "keyUsage=critical,digitalSignature,keyCertSign"
                    -addext "extendedKeyUsage=codeSigning"
                    -keyout "${SV_CODE_SIGNING_CERTIFICATE_KEY}" -out "${SV_CODE_SIGNING_CERTIFICATE}"
            RESULT_VARIABLE certificate_result OUTPUT_QUIET ERROR_QUIET)
        if(NOT certificate_result EQUAL 0)
            message(FATAL_ERROR "Could not create the development code-signing certificate ${SV_CODE_SIGNING_CERTIFICATE}")
        endif()
        file(CHMOD "${SV_CODE_SIGNING_CERTIFICATE_KEY}" PERMISSIONS OWNER_READ OWNER_WRITE)
    endif()

    string(REPLACE ":" "" SV_TRUSTED_THUMBPRINT "${SV_CODE_SIGNING_THUMBPRINT}")

    if(SV_TRUSTED_THUMBPRINT STREQUAL "")
        set(certificate_der "${CMAKE_BINARY_DIR}/signing/development-certificate.der")
        execute_process(
            COMMAND "${SV_OPENSSL_EXECUTABLE}" x509 -in "${SV_CODE_SIGNING_CERTIFICATE}" -outform DER -out "${certificate_der}"
            RESULT_VARIABLE der_result)
        if(NOT der_result EQUAL 0)
            message(FATAL_ERROR "Could not read the development certificate ${SV_CODE_SIGNING_CERTIFICATE}")
        endif()
        file(SHA256 "${certificate_der}" SV_TRUSTED_THUMBPRINT)
    endif()

    string(LENGTH "${SV_TRUSTED_THUMBPRINT}" thumbprint_length)
    if(NOT SV_TRUSTED_THUMBPRINT MATCHES "^[0-9a-fA-F]+$" OR NOT thumbprint_length EQUAL 64)
        message(FATAL_ERROR "SV_CODE_SIGNING_THUMBPRINT must be 64 hexadecimal digits (a SHA-256 thumbprint)")
    endif()
endif()
