#pragma once

namespace nesmo {

// The main window's pages, in the order of their tabs. The shell alone switches
// between them; a page that wants another shown asks through its hooks.
enum class Page { Main, DataText, DataGraph, Config, SiteList };

}  // namespace nesmo
