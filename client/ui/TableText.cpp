/*
 * Fills the Text on its node from the string tables and refills it when the language changes.
 * start subscribes Refresh and then runs it once for the current language; onDestroy ends the
 * subscription.
 */
#include "client/ui/TableText.h"

#include "client/localization/Localization.h"
#include "engine/core/Fields.h"
#include "engine/platform/Log.h"
#include "engine/ui/widgets/Text.h"

namespace orvanel {

void TableText::declare(engine::Fields<TableText>& f) { f.value("key", &TableText::key); }

void TableText::start() {
    text_ = getComponent<engine::Text>();
    if (!text_) {
        engine::Log::warning("{}: TableText needs a Text on its node", node().path());
        return;
    }
    tables_ = CGLocalization::Localization::Instance();
    if (!tables_) return;
    listener_ = tables_->onChangeLanguage.AddListener(guarded(this, [this] { Refresh(); }));
    Refresh();
}

void TableText::onDestroy() {
    // Only the tables we subscribed to (they may have been rebuilt since).
    if (listener_ && tables_ && CGLocalization::Localization::Instance() == tables_)
        tables_->onChangeLanguage.RemoveListener(listener_);
    // Zero stands for no subscription, so a repeated call removes nothing.
    listener_ = 0;
}

void TableText::Refresh() {
    // Asks for the current tables instead of using tables_, which may be out of date if they were
    // rebuilt.
    auto* tables = CGLocalization::Localization::Instance();
    if (!text_ || !tables) return;
    if (!tables->ContainsKey(key)) {
        engine::Log::error("{}: no text key {} in the string tables", node().path(), key);
        return;
    }
    text_->setText(tables->GetString(key));
}

}  // namespace orvanel
