#pragma once
// How the framework's small modal dialogs are answered until the template-driven dialog layer
// exists: each dialog class has a queue of handlers; DoModal takes the next one, which fills the
// dialog's members as the user would and returns IDOK or IDCANCEL. With no handler queued the
// dialog cannot be shown: the user is told so and the dialog counts as cancelled, which leaves
// every caller's data unchanged.

#include <deque>
#include <functional>
#include <string>

// Tells the user that the named dialog cannot be shown yet; returns IDCANCEL.
int QnlModalDialogUnavailable(const std::string& caption);

template <class Dlg>
class CQNLModalScript {
public:
    using Handler = std::function<int(Dlg&)>;

    // Queues the answer of the next dialog of this class.
    static void Push(Handler handler) { Queue().push_back(std::move(handler)); }
    static void Clear() { Queue().clear(); }
    static size_t Pending() { return Queue().size(); }

    // Runs one dialog: the next queued handler answers it.
    static int Run(Dlg& dlg, const std::string& caption)
    {
        if (Queue().empty())
            return QnlModalDialogUnavailable(caption);
        Handler handler = std::move(Queue().front());
        Queue().pop_front();
        return handler(dlg);
    }

private:
    static std::deque<Handler>& Queue()
    {
        static std::deque<Handler> queue;
        return queue;
    }
};
