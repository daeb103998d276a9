#pragma once
// Reader of XML property lists: dict, array, string, integer, real, true,
// false, date and data (base64, kept as a byte string). Binary plists are not
// read. Malformed input gives a log line naming the file and an empty result.
//
//   integer -> Value int (outside the int range: clamped, logged)
//   real    -> Value double
//   true/false -> Value bool
//   date    -> Value string, as written
//   data    -> Value string holding the decoded bytes
//
// The "text" readers turn every scalar into its text form (Value::asString):
// "true", "false", integers in decimal, reals as their shortest text ("1.5",
// "2", "0.25"), dates as written; dicts and arrays keep their shape.
#include "engine/readers/Value.h"

#include <string>
#include <string_view>

namespace engine::plist {

// The root object (dict or array) of a property list; Null when malformed.
// `what` names the source in log lines.
Value read(std::string_view xml, const std::string& what, bool scalarsAsText = false);
ValueMap readDictionary(std::string_view xml, const std::string& what);
ValueVector readArray(std::string_view xml, const std::string& what);
ValueMap readStringDictionary(std::string_view xml, const std::string& what);
// The same, from an asset file (see FileUtils).
ValueMap readStringDictionaryFile(const std::string& assetPath);

// Standard base64 (whitespace ignored, '=' padding optional). False on a
// character outside the alphabet.
bool decodeBase64(std::string_view in, std::string& out);

} // namespace engine::plist
