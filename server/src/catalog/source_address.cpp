// The provenance rules for the addresses of catalog records: every model
// page lies on the research source's device database or on one of a few
// manufacturer sites, under a known path.

#include <algorithm>
#include <array>
#include <boost/url/decode_view.hpp>
#include <boost/url/parse.hpp>
#include <boost/url/scheme.hpp>
#include <optional>
#include <string_view>

#include "catalog/catalog.h"

namespace lumakor {

namespace {

struct AllowedSite {
  std::string_view host;        // compared exactly, so no port and no other letter case
  std::string_view pathPrefix;  // every page on the host lies under it
};

constexpr AllowedSite kResearchSource{"www.luxriot.com", "/device/"};

constexpr std::array kManufacturerSites{
    AllowedSite{"www.axis.com", "/products/"},
    AllowedSite{"www.hanwhavision.com", "/global/products/product-details/"},
    AllowedSite{"support.hanwhavision.com", "/"},
    AllowedSite{"us.hikvision.com", "/sites/default/files/"},
    AllowedSite{"www.hikvision.com", "/en/products/"},
    AllowedSite{"www.dahuasecurity.com", "/products/"},
    AllowedSite{"reolink.com", "/product/"},
    AllowedSite{"www.tp-link.com", "/en/business-networking/vigi-network-camera/"},
};

// PageAddress is the part of an address that the site rules look at, as
// views of the address text: a catalog holds many addresses to check.
struct PageAddress {
  std::string_view hostAndPort;       // as written, port included
  boost::urls::pct_string_view path;  // percent-encoded, compared decoded
};

// pageAddress parses `value` as an https address that points at a page and
// nothing more: no user information, no query (not even a bare "?"), no
// fragment text (a bare "#" is harmless) and an authority, so nothing opaque.
std::optional<PageAddress> pageAddress(std::string_view value) {
  // Only an address with a scheme can be https, so the parser need not try
  // a relative reference after an absolute address failed.
  auto parsed = boost::urls::parse_uri(value);
  if (!parsed) return std::nullopt;
  const auto& address = *parsed;
  if (address.scheme_id() != boost::urls::scheme::https) return std::nullopt;  // any letter case
  if (!address.has_authority() || address.has_userinfo() || address.has_query()) return std::nullopt;
  if (address.has_fragment() && !address.encoded_fragment().empty()) return std::nullopt;
  return PageAddress{address.encoded_host_and_port(), address.encoded_path()};
}

// isDotSegment is true for a path segment "." or ".." (`length` characters,
// all dots when `allDots`): one that a browser or a server removes together
// with the segment before it.
bool isDotSegment(std::size_t length, bool allDots) { return allDots && (length == 1 || length == 2); }

// hasDotSegment is true when the decoded path holds a dot segment. A page
// address under a site's prefix must stay under it, so such an address is
// refused rather than resolved: its dots may be percent-encoded ("%2e"), and
// it is split at encoded slashes and backslashes as well, since servers
// differ in whether they decode those first.
template <class Path>
bool hasDotSegment(const Path& path) {
  std::size_t length = 0;  // of the segment so far
  bool dots = true;        // and whether it is all dots
  for (char c : path) {
    if (c == '/' || c == '\\') {
      if (isDotSegment(length, dots)) return true;
      length = 0;
      dots = true;
    } else {
      ++length;
      dots = dots && c == '.';
    }
  }
  return isDotSegment(length, dots);
}

bool onSite(const PageAddress& address, const AllowedSite& site) {
  if (address.hostAndPort != site.host || address.path.decoded_size() < site.pathPrefix.size()) return false;
  boost::urls::decode_view path = *address.path;
  return std::equal(site.pathPrefix.begin(), site.pathPrefix.end(), path.begin()) && !hasDotSegment(path);
}

// plainPageOnSite accepts, without the parser, the form that nearly every
// catalog address has: "https://", the site's host, and a path under the
// site's prefix made of unreserved characters and slashes only. Such a text
// parses as exactly that host and path, with no port, user, query or
// fragment, so the parser would accept it too; any other text is left to
// the parser, which costs far more than this scan. A path with a dot segment
// is left to the parser too, which refuses it.
bool plainPageOnSite(std::string_view value, const AllowedSite& site) {
  constexpr std::string_view kPlainScheme = "https://";
  if (!value.starts_with(kPlainScheme)) return false;
  std::string_view rest = value.substr(kPlainScheme.size());
  if (!rest.starts_with(site.host)) return false;
  std::string_view path = rest.substr(site.host.size());  // every prefix starts with "/", which ends the host
  if (!path.starts_with(site.pathPrefix)) return false;
  bool plain = std::all_of(path.begin(), path.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '/';
  });
  // The path starts with "/", so a dot segment starts with "/.": most paths
  // hold none, and only those that do are split.
  return plain && (path.find("/.") == std::string_view::npos || !hasDotSegment(path));
}

}  // namespace

bool validManufacturerURL(std::string_view value) {
  // Refused before parsing, whatever a parser would make of them: these turn
  // one address into another in browsers and in log lines.
  if (value.find_first_of("\\\r\n\t") != std::string_view::npos) return false;
  for (const auto& site : kManufacturerSites) {
    if (plainPageOnSite(value, site)) return true;
  }
  auto address = pageAddress(value);
  if (!address) return false;
  for (const auto& site : kManufacturerSites) {
    if (onSite(*address, site)) return true;
  }
  return false;
}

bool validResearchSourceURL(std::string_view value) {
  if (plainPageOnSite(value, kResearchSource)) return true;
  auto address = pageAddress(value);
  return address && onSite(*address, kResearchSource);
}

}  // namespace lumakor
