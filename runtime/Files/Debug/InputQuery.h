// Modal dialogs: message, question, text input and login. Each request is
// queued and answered asynchronously (a Dialog event, subtype 63, in the game
// step after the answer); one dialog is shown at a time, oldest first.
//
// Windowed, messages and questions are the desktop's message boxes (the
// frame waits); text input and login are drawn in the window. With input
// played back, and headless, answers come from the text file beside the
// playback file (its name + ".answers": one answer per line in queue order,
// "OK", "Yes", "No", "Cancel" or the text; a login as name, tab, password);
// with no answer left a dialog is cancelled. A text line starting with "="
// answers the rest of it, so "=Cancel" is the text Cancel. A recording
// writes a line beside its file for every answer given, those given without
// a window included, so its playback answers in step. There are no file
// dialogs on this system: they answer with an empty name (a recording writes
// an empty line), except in a played-back run, where each takes the next
// answer line as the chosen path (a test setting).
#pragma once
#include <cstdint>
#include <string>

// Dialog kinds.
enum DialogKind : int32_t { DIALOG_TEXT = 0, DIALOG_QUESTION = 1, DIALOG_MESSAGE = 2, DIALOG_LOGIN = 3 };

// Completes the pending request with the id (nothing when there is none).
void InputQuery_Answer(int32_t id, int32_t status, const char* text);
// Completes a login: n is the user name's length in bytes, the text
// "name#password" (empty when cancelled).
void InputQuery_AnswerLogin(int32_t id, int32_t n, const char* text);
// Shows the oldest queued dialog.
void InputQuery_ShowNext();
// Completes the requests answered inside the calls that showed them (desktop
// boxes, the answers file); called as a game step begins, so the answer's
// event comes in the step after the one that showed the dialog.
void InputQuery_ApplyAnswers();
// The id of the dialog on screen, -1 when none.
int32_t InputQuery_CurrentId();
// A file dialog's answer: in a played-back run the answers file's next line
// (empty when none is left), else empty, which a recording writes as a line.
std::string InputQuery_FileAnswer();
// Forgets the queue and the answers read (the game's end; tests).
void InputQuery_Reset();
// Whether text input and login are drawn in the window (the shell turns it
// on when a window delivers input); otherwise they are answered like the
// other dialogs without a window.
void InputQuery_SetWindowDialogs(bool on);
// The in-window dialog answered the current dialog: its answer as the
// answers file writes it; no dialog is current any more.
void InputQuery_WindowAnswered(const char* recorded);
// The answers-file line of a text typed into a text dialog: the text, with
// "=" before it when it reads "Cancel" or starts with "=".
std::string InputQuery_TextAnswerLine(const std::string& text);

// The blocking box the engine itself uses: the pressed button's index.
int32_t ShowMessage_Blocking(const char* text);

// The dialog queue: each call answers the new request's id.
int32_t InputQuery_ShowMessage(const char* title, const char* message);
int32_t InputQuery_ShowQuestion(const char* title, const char* question);
int32_t InputQuery_GetString(const char* title, const char* message, const char* defaultText);
int32_t InputQuery_GetLogin(const char* userName, const char* password);
