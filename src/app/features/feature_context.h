#pragma once
// What a feature gets when it plugs in: the application state, the main window as far as features
// may use it (feature_window.h: the parent of their windows, loads, status line), the command table
// it adds its rows to, and a place that keeps the feature's own state alive as long as the window.

#include "app/app_state.h"
#include "ui/command_table.h"

#include <memory>
#include <typeindex>
#include <unordered_map>
#include <utility>

namespace vel {

class FeatureWindow;

// The features' own state objects, owned by the main window: one of each type, so that features
// sharing a state (the volume of the MPR, 3D and mask features) find the same one.
class FeatureStates {
  public:
    // Made from `args` on first use; later calls return the same one.
    template <class T, class... Args> T& one(Args&&... args) {
        std::shared_ptr<void>& p = byType_[std::type_index(typeid(T))];
        if (!p) p = std::make_shared<T>(std::forward<Args>(args)...);
        return *static_cast<T*>(p.get());
    }
    template <class T> T* find() const {
        auto it = byType_.find(std::type_index(typeid(T)));
        return it == byType_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

  private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> byType_;
};

struct FeatureContext {
    AppState& state;
    FeatureWindow& window;
    CommandTable& commands;
    FeatureStates& held;

    // The feature's state object of type T, made on first use, alive as long as the main window.
    template <class T> T& featureState() { return held.one<T>(); }
};

} // namespace vel
