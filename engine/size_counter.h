// Counts of texts that are never held whole, taken piece by piece. A loaded text is counted from
// the file's bytes: SizeCountOfUnits(SizeCounter::Units() + LineBreakGrowth::Added()) is the size
// count of the bytes with their line breaks normalised, for bytes without NUL, since each byte
// the normalisation adds is a CR or an LF, one unit in every charset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/carried_bytes.h"
#include "system/charset.h"

namespace tersanova {

// Counts a text that comes in pieces: Count() equals SizeCount of all pieces joined. A character
// that a piece's end cuts short is carried over and counted with the bytes that follow it.
class SizeCounter {
  public:
    explicit SizeCounter(const Charset& charset) : charset_(charset) {}

    void Add(std::string_view piece);
    // The same for a piece known to hold no NUL byte (bytes of a text already checked for them),
    // without looking for one.
    void AddWithoutNul(std::string_view piece);

    // The size count of everything added so far, as if the text ended here.
    std::int32_t Count() const;
    // The same before the terminator and the cap.
    std::int64_t Units() const;
    // Whether a NUL byte came: the count stops before it.
    bool EndedAtNul() const { return ended_; }

  private:
    // One step over the carried bytes and a piece (see carried_bytes.h): counts what it consumes.
    std::size_t CountStep(const char* p, std::size_t n, bool last);

    const Charset& charset_;
    std::int64_t units_ = 0;
    CarriedBytes carried_;  // the start of a character cut by the last piece's end
    bool ended_ = false;    // a NUL byte came: nothing after it counts
};

// How much longer line-break normalisation makes a text that comes in pieces: after the last
// piece, Added() is NormalisedLength of all pieces joined less their length.
class LineBreakGrowth {
  public:
    explicit LineBreakGrowth(const Charset& charset) : charset_(charset) {}

    void Add(std::string_view piece);
    std::size_t Added() const;

  private:
    const Charset& charset_;
    std::size_t added_ = 0;
    CarriedBytes carried_;  // a CR, or a lead byte, that waits for the byte after it
};

}  // namespace tersanova
