#include "toolkit/components/ComponentBuilder.h"

namespace sv
{
void ComponentBuilder::registerTypes()
{
}
} // namespace sv
