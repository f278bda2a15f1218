#pragma once

// Receipt texts of the front end as the pass-through terminal's printer takes
// them: the old format has no tags, the new one wants every text in a tag.

#include <string>

namespace txncore::posp {

// Old format (newFormat false): every "<...>" tag dropped, an unclosed '<'
// drops the rest. New format: a text with an angle bracket stays as it is,
// any other goes between "<h6>" and "</h6>".
std::string FormatPospPrintText(const std::string& text, bool newFormat);

}  // namespace txncore::posp
