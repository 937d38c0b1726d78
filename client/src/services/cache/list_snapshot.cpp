/*
 * Keeps a registry of the living list copies, which each joins on construction and leaves on
 * destruction, so that one call can forget or unstamp them all.
 */
#include "services/cache/list_snapshot.h"

#include <algorithm>
#include <vector>

namespace {

// Built at the latest by the first snapshot's constructor, so it outlives static snapshots, whose
// destructors still use it.
std::vector<ListSnapshots*>& registry()
{
    static std::vector<ListSnapshots*> all;
    return all;
}

} // namespace

ListSnapshots::ListSnapshots(std::chrono::seconds limit) : m_limit(limit) { registry().push_back(this); }

ListSnapshots::~ListSnapshots()
{
    auto& all = registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void ListSnapshots::forgetAll()
{
    for (ListSnapshots* s : registry())
        s->forget();
}

void ListSnapshots::unstampAll()
{
    for (ListSnapshots* s : registry())
        s->unstamp();
}
