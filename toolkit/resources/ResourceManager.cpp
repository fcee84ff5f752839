#include "toolkit/resources/ResourceManager.h"

namespace sv
{
void ResourceManager::loadResources()
{
}
} // namespace sv
