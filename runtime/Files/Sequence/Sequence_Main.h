// Sequence assets as the start-up readies them.
#pragma once

// Readies every sequence before the first room; false stops the start-up.
bool Sequence_PrepareAll();
