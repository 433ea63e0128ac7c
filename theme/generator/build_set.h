// Building the installable picture sets from the SVG sources.
#pragma once

#include <string>
#include <vector>

namespace theme {

// Renders every picture of the table at every scale into out/k<scale>/, removes pictures the
// table no longer names, and refuses SVG sources the table does not use. Returns the
// problems found; empty means both sets are complete.
std::vector<std::string> build_sets(const std::string& source_dir, const std::string& out_dir);

} // namespace theme
