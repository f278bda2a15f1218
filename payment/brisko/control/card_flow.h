#pragma once
// What the bank-card flows tell the shared steps: which terminal commands,
// which steps follow, which texts and Log rows, which print statuses.

namespace brisko {

// The Log rows a flow writes around its card and PIN steps; null writes none.
struct CardFlowRows {
    const char* cardStart;
    const char* cardCancelled;
    const char* cardFailed;  // 警告
    const char* pinDone;
    const char* cardAttempt = nullptr;  // before each read
    const char* cardDone = nullptr;
    const char* cardInvalid = nullptr;  // 警告, after the third failure
    const char* pinStart = nullptr;
    const char* pinAttempt = nullptr;  // before each entry
    const char* pinCancelled = nullptr;
    const char* pinFailed = nullptr;  // 警告
    const char* pinInvalid = nullptr;
    const char* pinInvalidKind = "警告";
};

struct CardSteps {
    int kind;        // the card read's trade kind
    int cancelStep;  // the cardholder cancelled
    int failStep;    // three failed reads or entries
    bool enc;        // the full-encryption commands
    const CardFlowRows* rows;
    const char* pinPrompt = "请输入密码";
    const char* pinInvalidText = "T10 密码无效交易失败";
};

// How a result of the host shows on the status line: -1's code and message.
enum class ErrorForm { CodeMessage, CodeBlankMessage, FailMessage };

struct HostPlan {
    int approvedStep, failStep, refusedStep;
    const char* approvedStatus;
    ErrorForm errorForm;
    bool localOwn;         // -3 has its own row (else it counts as a refusal)
    bool localShowsText;   // the terminal shows the local text, not "本地异常"
    const char* localFormat;
    const char* silentStatus;
    bool refusalUserText;  // refusals show the code's user text, not the reply's
    bool queryAll;         // every result but 0 shows the code's user text and fails
    const char* approvedRow;
    const char* localRow;   // 错误 below
    const char* silentRow;
    const char* errorRow;
    const char* refusedRow;
};

// Print statuses uploaded for each print result; -1 uploads none.
struct PrintCodes {
    int printed, failed, paperOut, fault, cancelled;
};

struct PrintPlan {
    bool enc;
    bool altAmount;  // the sale's AltAmountMode amount and its traces
    PrintCodes codes;
    const char* failedText;
    int doneStep;     // printed or failed
    int refusedStep;  // a host error in the print
    const char* printRow;       // before the command
    const char* printedRow;
    const char* printedKind;
    const char* failedRow;      // 错误, both fail results of the print
    bool detailRows;            // the sale's own rows per result
    const char* refusedTrace;
};

class CardMessages;

// What follows the host request, whatever its result.
enum class AfterRequest { Nothing, Beep, PauseThenBeep };

// A card flow's steps by number: card (0) and PIN (1) when it reads a card,
// the identity steps 2-4, the host step, the print step; any other step ends it.
struct CardTrade {
    const CardSteps* steps;  // null: no card read
    bool identity;
    bool loadOrder;  // the order's fields for the messages, at step 0
    int hostStep;
    int (CardMessages::*request)();
    const char* hostStatus;
    bool clearMessage;
    const char* hostRow;  // before the request
    AfterRequest after;
    const char* approvedTrace;
    const HostPlan* host;
    int printStep;
    PrintPlan print;
    const char* trace;       // at every call
    const char* printTrace;  // as the print step starts
    // The order query that settles a request left without a readable answer;
    // null: such a request simply fails.
    int (CardMessages::*settle)() = nullptr;
    int settledType = 0;  // the query's reply type of an approved sale; 0 any
};

}  // namespace brisko
