#pragma once

#include "toolkit/windows/DocumentWindowDocumentWindowButton.h"

namespace sv
{
/** A title-bar button of the host's main window; it looks exactly like the
    toolkit's document-window buttons. */
class WindowDocumentWindowButton final : public DocumentWindowDocumentWindowButton
{
public:
    using DocumentWindowDocumentWindowButton::DocumentWindowDocumentWindowButton;
};
} // namespace sv
