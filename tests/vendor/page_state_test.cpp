#include "vendor/page_state.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tavrell_downloader::vendor {
namespace {

const std::string rejection =
    "Es konnten leider keine g\u00fcltigen Kundendaten gefunden werden. Bitte pr\u00fcfen Sie Ihre "
    "Eingabe.";

std::string warning_box(const std::string& item) {
  return "<div class=\"warning-msg-box\"><div class=\"waring-text\"><ul class=\"warning-items\">"
         "<li class=\"warning-item\">" +
         item + "</li></ul></div></div>";
}

std::string logout_form(const std::string& method = "post", const std::string& action = "/",
                        const std::string& button = "Abmelden") {
  return "<form name=\"formLogout\" method=\"" + method + "\" action=\"" + action +
         "\"><input type=\"hidden\" name=\"DoLogOut\" value=\"1\"><input type=\"submit\" "
         "name=\"LogOut\" value=\"" +
         button + "\"></form>";
}

std::string page(const std::string& body) {
  return "<!DOCTYPE html><html><head><title>Tavrell</title></head><body>" + body + "</body></html>";
}

const std::string signed_in_status = "<span>Sie sind angemeldet</span>";

TEST(PageState, ClassifiesPortalPages) {
  struct Case {
    std::string name;
    std::string html;
    PageState expected;
  };
  const Case cases[] = {
      {"rejection warning", page(warning_box(rejection)), PageState::Rejected},
      {"rejection over several lines with nested inline elements",
       page(warning_box("\n  Es konnten <b>leider</b> keine <span><em>g\u00fcltigen</em></span>\n"
                        "  Kundendaten gefunden werden.<br>\n  Bitte pr\u00fcfen Sie Ihre "
                        "Eingabe.\n")),
       PageState::Rejected},
      {"rejection text outside the warning box",
       page("<div class=\"warning-item\">" + rejection + "</div>"), PageState::Unrecognized},
      {"rejection text in a box without the portal's misspelt class",
       page("<div class=\"warning-msg-box\"><div class=\"warning-text\"><ul class=\"warning-items\">"
            "<li class=\"warning-item\">" +
            rejection + "</li></ul></div></div>"),
       PageState::Unrecognized},
      {"rejection with an additional sentence",
       page(warning_box(rejection + " Versuchen Sie es erneut.")), PageState::Unrecognized},
      {"another warning before the rejection",
       page("<div class=\"warning-msg-box\"><div class=\"waring-text\"><ul class=\"warning-items\">"
            "<li class=\"warning-item\">Hinweis</li><li class=\"warning-item other\">" +
            rejection + "</li></ul></div></div>"),
       PageState::Rejected},
      {"signed in", page(signed_in_status + logout_form()), PageState::SignedIn},
      {"signed in, status in a b element", page("<b>Sie sind angemeldet</b>" + logout_form()),
       PageState::SignedIn},
      {"signed in, method written POST", page(signed_in_status + logout_form("POST")),
       PageState::SignedIn},
      {"signed in, status with no-break spaces",
       page("<span>Sie\u00a0sind\u00a0angemeldet</span>" + logout_form()), PageState::SignedIn},
      {"signed in, status with surrounding whitespace",
       page("<span>\n  Sie sind <i>angemeldet</i>\n</span>" + logout_form()), PageState::SignedIn},
      {"logout form elsewhere on the page than the status",
       page("<div><p>" + signed_in_status + "</p></div><footer><div>" + logout_form() +
            "</div></footer>"),
       PageState::SignedIn},
      {"status followed by further words",
       page("<span>Sie sind angemeldet als Max</span>" + logout_form()), PageState::Unrecognized},
      {"status in a div", page("<div>Sie sind angemeldet</div>" + logout_form()),
       PageState::Unrecognized},
      {"logout form with another action", page(signed_in_status + logout_form("post", "/logout")),
       PageState::Unrecognized},
      {"logout form sent by GET", page(signed_in_status + logout_form("get")),
       PageState::Unrecognized},
      {"logout form without the Abmelden button",
       page(signed_in_status + logout_form("post", "/", "Logout")), PageState::Unrecognized},
      {"logout form without the flag",
       page(signed_in_status +
            "<form name=\"formLogout\" method=\"post\" action=\"/\"><input name=\"LogOut\" "
            "value=\"Abmelden\"></form>"),
       PageState::Unrecognized},
      {"flag and button outside the form",
       page(signed_in_status +
            "<form name=\"formLogout\" method=\"post\" action=\"/\"></form><input "
            "name=\"DoLogOut\" value=\"1\"><input name=\"LogOut\" value=\"Abmelden\">"),
       PageState::Unrecognized},
      {"logout form without the status text", page(logout_form()), PageState::Unrecognized},
      {"both rejection and signed in", page(warning_box(rejection) + signed_in_status + logout_form()),
       PageState::Rejected},
      {"empty page", "", PageState::Unrecognized},
      {"not HTML at all", std::string("\xff\xfe\0%PDF-1.4", 11), PageState::Unrecognized},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(page_state(c.html), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace tavrell_downloader::vendor
