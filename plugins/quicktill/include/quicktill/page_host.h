#pragma once

// The payment form's pages compiled into this plug-in read their host from
// the pages kit's parameters; the quick cashier fills them from its own
// (the host record, the payment core, the terminal event, client.db, the
// sibling product's presence byte for QFTEXISTS, the limit code) before it
// shows a page or a piece of one. The stored-value frame shows its pages as
// the cashier's own (`cashierFrame`): no hot keys, links further left.
void ShareTillWithPages(bool cashierFrame = false);
