# Where the host fetches its configuration and builds from. The object store's
# virtual-host names are the bucket name followed by the host suffix.
set(SV_CONFIG_BUCKET "sonvella-config" CACHE STRING "Object-store bucket holding startup_config.json")
set(SV_RELEASE_BUCKET "sonvella-releases" CACHE STRING "Object-store bucket holding the published builds")
set(SV_STORE_HOST_SUFFIX ".objects.sonvella.example" CACHE STRING "Object-store host suffix appended to bucket names")
