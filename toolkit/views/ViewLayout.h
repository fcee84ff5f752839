#pragma once

namespace sv
{
class ShapeButtonExt;
class ViewComponent;

/** The layout passes after a view's components are built: required inputs,
    button groups, then the capture of its anchors. */
void finishViewLayout (ViewComponent& view);

/** Registers the button with every input of the view that it requires, once. */
void linkRequiredInputs (ShapeButtonExt* button, ViewComponent& view);

/** Gives grouped buttons and containers their joined shapes: only the outer
    corners of a group, ordered by x, are rounded. */
void layoutButtonGroups (ViewComponent& view);
} // namespace sv
