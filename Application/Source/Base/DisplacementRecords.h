#pragma once
// How many vertices of the whole program hold a displacement record. While none does, no
// shape has displacement, and the question need not walk every vertex of a dense level.

namespace DisplacementRecords {

// Counted by the vertex as it makes and frees its record.
void made();
void freed();
// Records alive now; 0 means that no vertex anywhere has displacement.
long long alive();

} // namespace DisplacementRecords
