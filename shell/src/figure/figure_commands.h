#pragma once

#include <functional>
#include <vector>

#include "bridge/dispatcher.h"
#include "figure/pasteboard.h"

// The figure commands: a figure as a PDF (drawn off the GUI thread), a
// figure or a PNG put on the clipboard with the document it shows, and a
// document read back from the clipboard.
namespace quorix::figure {

/// The pasteboard a command uses, looked up at each call.
using PasteboardSource = std::function<Pasteboard&()>;

std::vector<bridge::Command> figureCommands(PasteboardSource pasteboard = figurePasteboard);

/// The bodies, for tests.
bridge::Outcome figurePdf(const base::Json& figure);
bridge::Outcome copyFigure(Pasteboard& board, const base::Json& figure,
                           const std::optional<std::string>& png);
bridge::Outcome copyPng(Pasteboard& board, const std::string& png,
                        const std::optional<std::string>& document);
bridge::Outcome pasteDocument(const Pasteboard& board);

}  // namespace quorix::figure
