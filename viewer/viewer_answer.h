// How the user left a file in the viewer: what the per-file sequence
// needs of the viewer without its screen.
#pragma once

namespace sondrix {

// How the user left a file: on to the next one, or out of the run.
enum class ViewerResult { next, quit };

// Whether Delete is offered: a member of an archive cannot be removed on
// its own, and nothing is ever written to an archive.
enum class Deletable { yes, inside_archive };

struct ViewerAnswer {
    ViewerResult result = ViewerResult::next;
    // The user confirmed Delete and did not take it back before leaving.
    bool marked_deleted = false;
};

} // namespace sondrix
