#pragma once
// Every test runs with the program's module state as it was before the test: test_main.cpp puts a
// ModuleStateGuard around each test suite and each test, so fixtures need not reset globals by
// hand and tests pass in any order.
//
// Each library with module state (g_ variables, registries, installed handlers) has one file
// tests/state/state_<library>.cpp that lists it. tests/state/CMakeLists.txt attaches that file to
// the library, and qv_add_test compiles it into every test program that links the library,
// directly or through another one, so a program saves exactly the state it contains. A library
// that gains module state adds it to its state file (test_module_state checks the g_ variables).
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace qvtest {

// The values of one library's module state at one moment; restore() puts them back.
class StateSnapshot {
public:
    // Remembers the variable's value now and assigns it back on restore.
    template <typename T>
    void keep(T& variable)
    {
        m_steps.push_back([&variable, saved = variable]() mutable { variable = std::move(saved); });
    }
    template <typename T, std::size_t N>
    void keep(T (&array)[N])
    {
        for (T& element : array)
            keep(element);
    }
    // Any other way back: a setter with the saved value, or the default where the library
    // offers no way to read the current value.
    void onRestore(std::function<void()> step) { m_steps.push_back(std::move(step)); }

    // In reverse order, so that later steps cannot undo earlier ones.
    void restore()
    {
        for (auto it = m_steps.rbegin(); it != m_steps.rend(); ++it)
            (*it)();
        m_steps.clear();
    }

private:
    std::vector<std::function<void()>> m_steps;
};

using StateSaver = void (*)(StateSnapshot&);

struct RegisteredState {
    const char* library;
    StateSaver save;
};

inline std::vector<RegisteredState>& RegisteredStates()
{
    static std::vector<RegisteredState> states;
    return states;
}

// Called once per library from its state file, at static initialisation.
inline bool RegisterModuleState(const char* library, StateSaver save)
{
    RegisteredStates().push_back({library, save});
    return true;
}

// Saves the state of every library of this program on construction, restores it on destruction.
class ModuleStateGuard {
public:
    ModuleStateGuard()
    {
        m_snapshots.resize(RegisteredStates().size());
        for (std::size_t i = 0; i < m_snapshots.size(); ++i)
            RegisteredStates()[i].save(m_snapshots[i]);
    }
    ~ModuleStateGuard()
    {
        for (auto it = m_snapshots.rbegin(); it != m_snapshots.rend(); ++it)
            it->restore();
    }
    ModuleStateGuard(const ModuleStateGuard&) = delete;
    ModuleStateGuard& operator=(const ModuleStateGuard&) = delete;

private:
    std::vector<StateSnapshot> m_snapshots;
};

}  // namespace qvtest
