// Damage that a skin file can carry: attribute values of every kind made hostile (positions,
// colours, numbers, image references, fonts), elements nested deeper than any stack, huge counts
// of children, files that include themselves, and text that is not UTF-8 or UTF-16.
#pragma once

#include <string>

#include "MutationKit.h"

namespace zt::robust {

// A damaged copy of an XML skin file's bytes (UTF-8). selfName: the name under which the file
// can include itself (a resource file or a dialog). what, when given, names the damage done.
std::string MutateSkinXml(const std::string& xml, const std::wstring& selfName, Rng& rng,
                          std::string* what = nullptr);

// A damaged copy of a ZIP archive: cut, checksums and declared sizes changed, members named twice
// or with paths that leave the archive's folders, and bytes flipped.
std::string MutateZip(const std::string& zip, Rng& rng);

}  // namespace zt::robust
