/*
 * Gives the dialogs' fixed texts in English or French from two constant tables. One pairs an
 * English text with its French form, the other ties a label node's name to its English text. That
 * English text is the key that joins them: localize() goes from node name to English and, in a
 * French run, on to the French pair. The language is one atomic value read at each call, and
 * setLanguage() touches no widget, so an open dialog changes only when localize() runs on it
 * again.
 */
#include "engine/services/ServiceText.h"

#include <atomic>

#include "engine/core/Node.h"
#include "engine/ui/widgets/Text.h"

namespace engine::ServiceText {

namespace {

// The whole `en` text must match, spaces at the ends included: "Could not sign in: " is found with
// its trailing space and not without it. Keep each `en` unique, because with a duplicate tr()
// would take the first pair and localize() the last.
struct Pair {
    std::string_view en;
    std::string_view fr;
};

// French typography: a no-break space before ":" (and before "?" "!" should a text need one).
constexpr Pair kTexts[] = {
    {"Share", "Partager"},
    {"Cancel", "Annuler"},
    {"Sign in", "Se connecter"},
    {"Continue", "Continuer"},
    {"Name", "Nom"},
    {"Your name", "Ton nom"},
    {"Email (optional)", "E-mail (facultatif)"},
    {"Sponsored", "Sponsorisé"},
    {"Reward video", "Vidéo récompensée"},
    {"Learn more", "En savoir plus"},
    {"A word from our sponsor. Your game goes on right after.",
     "Un mot de notre sponsor. Ta partie reprend juste après."},
    {"Enter the name to sign in with.", "Saisis le nom avec lequel te connecter."},
    {"No game server to sign in with.", "Aucun serveur de jeu pour se connecter."},
    {"Signing in…", "Connexion…"},
    {"Could not sign in: ", "Connexion impossible\u00A0: "},
    {" would like you to sign in.", " souhaite que tu te connectes."},
    {" would like your ", " souhaite accéder à\u00A0: "},
    {"public profile", "profil public"},
    {"email address", "adresse e-mail"},
    {"friends list", "liste d’amis"},
    {" and ", " et "},
    // The widget gallery's fixed labels (its counters are set by its controller).
    {"Widget gallery", "Galerie des widgets"},
    {"Every widget in its states, at 1080 × 1920", "Chaque widget dans ses états, en 1080 × 1920"},
    {"Buttons", "Boutons"},
    {"Play", "Jouer"},
    {"Pressed", "Appuyé"},
    {"Invite", "Inviter"},
    {"Locked", "Bloqué"},
    {"Text", "Texte"},
    {"Bold 64 title", "Titre gras 64"},
    {"Body text in Roboto Regular 40 wraps onto a second line when it does not fit.",
     "Le texte courant en Roboto Regular 40 passe à la ligne quand il ne tient pas."},
    {"A label far too long for its box ends with an ellipsis",
     "Une étiquette bien trop longue pour sa boîte finit par des points de suspension"},
    {"Small print 32", "Petit texte 32"},
    {"Input fields", "Champs de saisie"},
    {"Toggles, slider, dropdown", "Interrupteurs, curseur, liste"},
    {"Sound", "Son"},
    {"Music", "Musique"},
    {"Fills and icons", "Remplissages et icônes"},
    {"Scroll view", "Vue défilante"},
};

// Label node -> its English text (the layouts' text, kept here so a French run can be reopened in English).
struct Label {
    std::string_view node;
    std::string_view en;
};

// Each `en` here has to equal an `en` of kTexts, or the label stays English in a French run.
// Several nodes may share one text, as "ShareTitle" and "ShareConfirmLabel" do with "Share".
constexpr Label kLabels[] = {
    {"SocialConsentTitle", "Sign in"},
    {"SocialConsentNameLabel", "Name"},
    {"SocialConsentNamePlaceholder", "Your name"},
    {"SocialConsentEmailLabel", "Email (optional)"},
    {"SocialConsentCancelLabel", "Cancel"},
    {"SocialConsentContinueLabel", "Continue"},
    {"ShareTitle", "Share"},
    {"ShareCancelLabel", "Cancel"},
    {"ShareConfirmLabel", "Share"},
    {"AdTitle", "Sponsored"},
    {"AdBody", "A word from our sponsor. Your game goes on right after."},
    {"AdClickThroughLabel", "Learn more"},
    {"GalleryTitle", "Widget gallery"},
    {"GallerySubtitle", "Every widget in its states, at 1080 × 1920"},
    {"ButtonsTitle", "Buttons"},
    {"PrimaryButtonLabel", "Play"},
    {"PressedButtonLabel", "Pressed"},
    {"SecondaryButtonLabel", "Invite"},
    {"DisabledButtonLabel", "Locked"},
    {"TextTitle", "Text"},
    {"TitleText", "Bold 64 title"},
    {"BodyText", "Body text in Roboto Regular 40 wraps onto a second line when it does not fit."},
    {"EllipsisText", "A label far too long for its box ends with an ellipsis"},
    {"SmallPrint", "Small print 32"},
    {"InputfieldsTitle", "Input fields"},
    {"NameFieldPlaceholder", "Your name"},
    {"EmptyFieldPlaceholder", "Your name"},
    {"TogglessliderdropdownTitle", "Toggles, slider, dropdown"},
    {"SoundToggleLabel", "Sound"},
    {"MusicToggleLabel", "Music"},
    {"FillsandiconsTitle", "Fills and icons"},
    {"ScrollviewTitle", "Scroll view"},
};

// Read by the stand-ins' worker threads too (the ad network builds its overlay texts there).
std::atomic<Language> current{Language::English};

}  // namespace

void setLanguage(Language language) { current.store(language); }

Language language() { return current.load(); }

bool french() { return language() == Language::French; }

// In French, "Cancel" gives "Annuler", while a text with no pair, say "Retry", comes back
// unchanged.
std::string tr(std::string_view english) {
    if (french())
        for (const Pair& p : kTexts)
            if (p.en == english) return std::string(p.fr);
    return std::string(english);
}

void localize(Node& root) {
    // Read once, so a language change from another thread cannot leave one dialog half English and
    // half French.
    const bool fr = french();
    for (const Label& label : kLabels) {
        // The root's own name is compared apart from the search below it, so a tree whose root is
        // itself a label works too.
        Node* node = root.name() == label.node ? &root : root.findDescendant(label.node);
        Text* text = node ? node->getComponent<Text>() : nullptr;
        // One table serves several dialogs, so an entry whose node is absent from this tree, or
        // has no Text, is normal and passed over.
        if (!text) continue;
        // Starts as the English text and is replaced only if a pair matches: "AdTitle" gets
        // "Sponsorisé" in French and "Sponsored" in English.
        std::string_view value = label.en;
        if (fr)
            for (const Pair& p : kTexts)
                if (p.en == label.en) value = p.fr;
        text->setText(std::string(value));
    }
}

}  // namespace engine::ServiceText
