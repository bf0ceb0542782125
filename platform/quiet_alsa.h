// Keeps libasound's own error lines off standard error where the system has it.
#pragma once

// Idempotent; before SDL opens audio.
void quietenAlsa();
