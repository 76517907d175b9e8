#pragma once
// A value that code below the application reads and the application answers: the application
// installs a function giving the value at the moment of the call; while none is installed the
// value's defaults are returned.

template <class T> class QnlInstalledSource {
public:
    using Function = T (*)();

    T operator()() const { return m_Function ? m_Function() : T(); }
    // Null installs the defaults again.
    void Install(Function function) { m_Function = function; }

private:
    Function m_Function = nullptr;
};
