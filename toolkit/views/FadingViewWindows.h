#pragma once

namespace sv
{
class ViewManager;

/** Gives window views the host's DocumentWindowExt, shown with its fade-in. */
void useFadingWindows (ViewManager& manager);
} // namespace sv
