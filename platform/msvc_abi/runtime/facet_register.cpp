// Facets that the module's own locale code made lazily (std::use_facet on a
// facet msvcp140 does not own) are released when the module goes, as MSVC's
// static runtime does.

#include <stdlib.h>
#include <xfacet>

namespace {
struct FacetNode {
  FacetNode* next;
  std::_Facet_base* facet;
};
FacetNode* facets = nullptr;

void __cdecl ReleaseFacets() {
  while (FacetNode* node = facets) {
    facets = node->next;
    delete node->facet->_Decref();
    delete node;
  }
}
}  // namespace

namespace std {
void __cdecl _Facet_Register(_Facet_base* facet) {
  if (!facets) atexit(&ReleaseFacets);
  facets = new FacetNode{facets, facet};
}
}  // namespace std
