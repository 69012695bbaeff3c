// What stopped runs left behind in a folder: files under the program's temporary names. Only a
// file that carries the program's mark and that no running store holds is one of them; a user's
// file with a look-alike name is never touched.
#pragma once

namespace tersanova {

// Removes the leftovers in the folder open on `folder`. Nothing is reported: what cannot be
// looked at or removed stays.
void RemoveLeftovers(int folder);

}  // namespace tersanova
