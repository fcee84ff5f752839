#include "toolkit/downloads/DownloadManager.h"

namespace sv
{
void DownloadManager::download (DownloadRequest)
{
}
} // namespace sv
