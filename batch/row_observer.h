// Who learns of a file row as it forms.
#pragma once

#include <cstddef>

#include "engine/file_row.h"

namespace tersanova::batch {

class RowObserver {
  public:
    virtual ~RowObserver() = default;

    // The caption, the path and Size in are known; the filter is about to run over a text of
    // text_length bytes. The other cells are still empty.
    virtual void RowStarted(const FileRow& row, std::size_t text_length) {
        static_cast<void>(row);
        static_cast<void>(text_length);
    }
    // Size out, Release size and Ratio are filled in too; nothing is stored yet.
    virtual void RowCompleted(const FileRow& row) { static_cast<void>(row); }
};

}  // namespace tersanova::batch
