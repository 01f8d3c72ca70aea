#pragma once

#include <cstdint>
#include <string_view>

namespace tavrell_downloader::web::html {

// The tag names the tree builder has rules for. Every other name is `Other` and keeps its
// spelling in the element itself. A tag only means something together with its namespace:
// an SVG <title> is not an HTML <title>.
enum class Tag : std::uint8_t {
  Other,
  A, Address, AnnotationXml, Applet, Area, Article, Aside, B, Base, Basefont, Bgsound, Big,
  Blockquote, Body, Br, Button, Caption, Center, Code, Col, Colgroup, Dd, Desc, Details,
  Dialog, Dir, Div, Dl, Dt, Em, Embed, Fieldset, Figcaption, Figure, Font, Footer,
  ForeignObject, Form, Frame, Frameset, H1, H2, H3, H4, H5, H6, Head, Header, Hgroup, Hr,
  Html, I, Iframe, Image, Img, Input, Keygen, Li, Link, Listing, Main, Malignmark, Marquee,
  Math, Menu, Meta, Mglyph, Mi, Mn, Mo, Ms, Mtext, Nav, Nobr, Noembed, Noframes, Noscript,
  Object, Ol, Optgroup, Option, P, Param, Plaintext, Pre, Rb, Rp, Rt, Rtc, Ruby, S, Script,
  Search, Section, Select, Small, Source, Span, Strike, Strong, Style, Sub, Summary, Sup,
  Svg, Table, Tbody, Td, Template, Textarea, Tfoot, Th, Thead, Title, Tr, Track, Tt, U, Ul,
  Var, Wbr, Xmp,
};

// The tag for a lower-case tag name.
Tag tag_from_name(std::string_view lower_case_name);

// The lower-case name of a tag other than `Other`.
std::string_view tag_name(Tag tag);

}  // namespace tavrell_downloader::web::html
