#include "web/html/quirks.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "web/ascii.hpp"

namespace tavrell_downloader::web::html {
namespace {

constexpr std::array<std::string_view, 55> quirky_public_prefixes = {
    "+//silmaril//dtd html pro v0r11 19970101//",
    "-//as//dtd html 3.0 aswedit + extensions//",
    "-//advasoft ltd//dtd html 3.0 aswedit + extensions//",
    "-//ietf//dtd html 2.0 level 1//",
    "-//ietf//dtd html 2.0 level 2//",
    "-//ietf//dtd html 2.0 strict level 1//",
    "-//ietf//dtd html 2.0 strict level 2//",
    "-//ietf//dtd html 2.0 strict//",
    "-//ietf//dtd html 2.0//",
    "-//ietf//dtd html 2.1e//",
    "-//ietf//dtd html 3.0//",
    "-//ietf//dtd html 3.2 final//",
    "-//ietf//dtd html 3.2//",
    "-//ietf//dtd html 3//",
    "-//ietf//dtd html level 0//",
    "-//ietf//dtd html level 1//",
    "-//ietf//dtd html level 2//",
    "-//ietf//dtd html level 3//",
    "-//ietf//dtd html strict level 0//",
    "-//ietf//dtd html strict level 1//",
    "-//ietf//dtd html strict level 2//",
    "-//ietf//dtd html strict level 3//",
    "-//ietf//dtd html strict//",
    "-//ietf//dtd html//",
    "-//metrius//dtd metrius presentational//",
    "-//microsoft//dtd internet explorer 2.0 html strict//",
    "-//microsoft//dtd internet explorer 2.0 html//",
    "-//microsoft//dtd internet explorer 2.0 tables//",
    "-//microsoft//dtd internet explorer 3.0 html strict//",
    "-//microsoft//dtd internet explorer 3.0 html//",
    "-//microsoft//dtd internet explorer 3.0 tables//",
    "-//netscape comm. corp.//dtd html//",
    "-//netscape comm. corp.//dtd strict html//",
    "-//o'reilly and associates//dtd html 2.0//",
    "-//o'reilly and associates//dtd html extended 1.0//",
    "-//o'reilly and associates//dtd html extended relaxed 1.0//",
    "-//sq//dtd html 2.0 hotmetal + extensions//",
    "-//softquad software//dtd hotmetal pro 6.0::19990601::extensions to html 4.0//",
    "-//softquad//dtd hotmetal pro 4.0::19971010::extensions to html 4.0//",
    "-//spyglass//dtd html 2.0 extended//",
    "-//sun microsystems corp.//dtd hotjava html//",
    "-//sun microsystems corp.//dtd hotjava strict html//",
    "-//w3c//dtd html 3 1995-03-24//",
    "-//w3c//dtd html 3.2 draft//",
    "-//w3c//dtd html 3.2 final//",
    "-//w3c//dtd html 3.2//",
    "-//w3c//dtd html 3.2s draft//",
    "-//w3c//dtd html 4.0 frameset//",
    "-//w3c//dtd html 4.0 transitional//",
    "-//w3c//dtd html experimental 19960712//",
    "-//w3c//dtd html experimental 970421//",
    "-//w3c//dtd w3 html//",
    "-//w3o//dtd w3 html 3.0//",
    "-//webtechs//dtd mozilla html 2.0//",
    "-//webtechs//dtd mozilla html//",
};

bool starts_with_ignoring_case(std::string_view text, std::string_view lower_case_prefix) {
  return text.size() >= lower_case_prefix.size() &&
         ascii_equal_ignoring_case(text.substr(0, lower_case_prefix.size()), lower_case_prefix);
}

bool is_quirky(const Token& doctype) {
  const std::string_view public_id = doctype.public_identifier;
  const std::string_view system_id = doctype.system_identifier;
  if (doctype.force_quirks || !doctype.has_name || doctype.name != "html") return true;
  if (doctype.has_public_identifier &&
      (ascii_equal_ignoring_case(public_id, "-//w3o//dtd w3 html strict 3.0//en//") ||
       ascii_equal_ignoring_case(public_id, "-/w3c/dtd html 4.0 transitional/en") ||
       ascii_equal_ignoring_case(public_id, "html"))) {
    return true;
  }
  if (doctype.has_system_identifier &&
      ascii_equal_ignoring_case(system_id, "http://www.ibm.com/data/dtd/v11/ibmxhtml1-transitional.dtd")) {
    return true;
  }
  if (!doctype.has_public_identifier) return false;
  if (std::any_of(quirky_public_prefixes.begin(), quirky_public_prefixes.end(),
                  [&](std::string_view prefix) { return starts_with_ignoring_case(public_id, prefix); })) {
    return true;
  }
  return !doctype.has_system_identifier &&
         (starts_with_ignoring_case(public_id, "-//w3c//dtd html 4.01 frameset//") ||
          starts_with_ignoring_case(public_id, "-//w3c//dtd html 4.01 transitional//"));
}

bool is_limited_quirky(const Token& doctype) {
  const std::string_view public_id = doctype.public_identifier;
  if (!doctype.has_public_identifier) return false;
  return starts_with_ignoring_case(public_id, "-//w3c//dtd xhtml 1.0 frameset//") ||
         starts_with_ignoring_case(public_id, "-//w3c//dtd xhtml 1.0 transitional//") ||
         (doctype.has_system_identifier &&
          (starts_with_ignoring_case(public_id, "-//w3c//dtd html 4.01 frameset//") ||
           starts_with_ignoring_case(public_id, "-//w3c//dtd html 4.01 transitional//")));
}

}  // namespace

DocumentMode document_mode_for(const Token& doctype) {
  if (is_quirky(doctype)) return DocumentMode::Quirks;
  if (is_limited_quirky(doctype)) return DocumentMode::LimitedQuirks;
  return DocumentMode::NoQuirks;
}

}  // namespace tavrell_downloader::web::html
