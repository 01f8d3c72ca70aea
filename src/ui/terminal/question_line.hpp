#pragma once

#include <cstddef>
#include <string_view>

#include "ui/terminal/frame.hpp"

namespace tavrell_downloader::ui::terminal {

// The first line of every prompt, "? {question} " followed by the answer so far.
Line question_line(std::string_view question, Span answer);

// Cells taken by everything before the answer, to place the cursor in it.
std::size_t question_prefix_cells(std::string_view question);

// What stays on screen after the prompt closed: the question and the given answer, or a
// note such as "<cancelled>".
Frame record_frame(std::string_view question, std::string_view answer, Style style);

}  // namespace tavrell_downloader::ui::terminal
