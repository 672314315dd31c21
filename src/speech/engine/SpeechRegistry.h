#pragma once

// Gives "SAPI 5" voice tokens registered without a language the US English one, so the voice
// lists that filter by language still show them. Errors are logged, never raised.
void FixRegistry5();
