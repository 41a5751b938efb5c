#pragma once

#include <string>
#include <string_view>

namespace lumakor {

// quoteText writes `text` in double quotes for an error message, so that an
// id made of nothing, of spaces or of control characters still shows
// exactly. Double quotes and backslashes get a backslash; characters that
// do not print become \a \b \f \n \r \t \v, \xNN (other control bytes and
// bytes that are not UTF-8), \uNNNN or \UNNNNNNNN.
std::string quoteText(std::string_view text);

}  // namespace lumakor
