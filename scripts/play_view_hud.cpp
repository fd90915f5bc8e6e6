// The play screen's head-up display, the pop-up message with its win card,
// and the banner that announces a newly opened advanced machine.
#include <algorithm>
#include <cmath>

#include "engine/format.h"
#include "scripts/look.h"
#include "scripts/play_view.h"
#include "scripts/text_fit.h"

namespace {

// Shared by the message and its second line, which fade it along with their own alpha.
const Color MSG_OUTLINE(0.35f, 0.05f, 0.45f);

}  // namespace

void PlayView::text(Canvas& c, Vec2 pos, const std::string& s, float size, Color col, float span,
                    Color outline, float thickness) {
    look::text(c, font_, pos, s, size, col, span, outline, thickness);
}

int PlayView::title_size(const std::string& title) const {
    // Shrinks in steps of 2 and stops at 24 even if the title is still wider than 400. Without a
    // font nothing can be measured and 42 stands.
    int size = 42;
    while (size > 24 && font_ && font_->measure(title, float(size)).x > 400) size -= 2;
    return size;
}

int PlayView::message_size(float pop) const {
    // A pop of 1.35 starts at 94 and settles at 70. The width limit is applied afterwards, so a
    // long message grows less, or not at all, while it pops.
    int size = int(70 * pop);
    while (size > 24 && font_ && font_->measure(msg_, float(size)).x > text_fit::MESSAGE_MAX_W)
        size -= 2;
    return size;
}

std::string PlayView::time_text(const Round& round) {
    if (round.state() != Round::State::READY) return "--";
    // Rounded up, so 0.2 seconds left still shows 1, and 0 appears only once the time is used up.
    return std::to_string(int(std::ceil(round.turn_timer())));
}

Color PlayView::time_color(const Round& round) {
    const Color green(0.5f, 1, 0.6f);
    // Rounds the same way as time_text, so the warning starts just as the panel turns to 5.
    if (round.state() != Round::State::READY || int(std::ceil(round.turn_timer())) > 5) return green;
    // The two colours swap every quarter second on the round's clock.
    return int(4 * round.time()) % 2 == 0 ? Color(1, 0.3f, 0.35f) : Color(1, 0.6f, 0.4f);
}

void PlayView::draw_hud(Canvas& c, const Round& round) {
    const Machine* machine = &round.machine();
    // An empty id stands for no machine, and the default colours and title are used instead.
    const bool known = !machine->id.empty();
    const Color neon = known ? machine->neon : Color(1, 0.4f, 0.8f);
    const Color accent = known ? machine->accent : Color(1, 0.95f, 0.6f);
    const std::string title = known && !machine->name.empty() ? machine->name : "Grabbleton";

    // Title
    const Rect tr{14, 10, 430, 70};
    look::neon_panel(c, tr, neon);
    look::claw_slashes(c, {330, 74}, 80, neon.with_alpha(0.55f), 3, 22);
    const text_fit::Line tl = font_ ? text_fit::plate_title(*font_, title, title_size(title))
                                    : text_fit::Line{tr.x, tr.w, title_size(title)};
    // The offset grows with the size to keep the title centred on y 45, the plate's middle: 42
    // puts it at about 60, 24 at about 54.
    text(c, {tl.x, 45 + 0.36f * float(tl.size)}, title, float(tl.size), accent, tl.span,
         Color(neon.r * 0.4f, neon.g * 0.4f, neon.b * 0.4f, neon.a), 12);
    look::claw_slashes(c, {36, 70}, 44, Color(1, 1, 1, 0.75f), 3, 10, -1.15f);

    // Goal with its progress bar
    const Rect gr{460, 10, 300, 70};
    look::neon_panel(c, gr, Color(0.3f, 0.9f, 1.0f));
    text(c, {gr.x, 42}, format("Goal: %d points!", Round::GOAL_POINTS), 28, Color::white(), gr.w,
          Color(0.1f, 0.3f, 0.6f), 8);
    const Rect bar{490, 52, 240, 16};
    c.draw_rect(bar, Color(1, 1, 1, 0.18f));
    // Clamped, so a score past the goal cannot push the fill beyond its frame, nor a negative one
    // turn it backwards.
    const float frac = clampf(float(round.score()) / float(Round::GOAL_POINTS), 0, 1);
    if (frac > 0)
        c.draw_rect(Rect{bar.x, bar.y, bar.w * frac, bar.h},
                    frac < 1 ? Color(0.35f, 1.0f, 0.6f) : Color(1, 0.85f, 0.2f));
    // The frame goes last so that the fill does not cover its inner edge.
    c.draw_rect(bar, Color(1, 1, 1, 0.8f), false, 2);

    look::stat(c, font_, {776, 10, 160, 70}, "SCORE", std::to_string(round.score()), Color(1, 0.8f, 0.2f));
    look::stat(c, font_, {944, 10, 160, 70}, "TOKENS", std::to_string(round.tokens()), Color(0.3f, 0.9f, 1.0f));
    look::stat(c, font_, {1112, 10, 154, 70}, "TIME", time_text(round), time_color(round));

    const Rect pr{150, 664, 160, 40};
    look::neon_panel(c, pr, Color(1, 0.85f, 0.3f));
    text(c, {pr.x, 694}, format("PRIZES: %d", round.wins()), 26, Color(1, 0.92f, 0.5f), pr.w,
          Color(0.4f, 0.1f, 0.3f), 6);
}

void PlayView::draw_message_pop(GeometryCanvas& c, const Round& round, int w, int h, double first) {
    // Its size settles after 0.2 s and is drawn at its own size a frame later.
    constexpr int FRAMES = 15;
    // Passes a shifted time instead of advancing msg_t_, so the real message still plays from
    // where it stands. The 15 frames reach 14/60, or 0.23 seconds, past the first.
    for (int k = 0; k < FRAMES; ++k) {
        c.begin_frame(w, h);
        draw_message_at(c, round, msg_t_ + first + k / 60.0);
        c.end_frame();
    }
}

void PlayView::draw_message_at(Canvas& c, const Round& round, double msg_t) {
    // The message ends by its clock alone; the text stays in msg_ until the next say().
    if (msg_.empty() || msg_t > 2.2) return;
    const float mt = float(msg_t);
    // Falls from 1.35 to 1 in 0.2 seconds; at 0.1 it is 1.175.
    const float pop = 1 + 0.35f * std::max(0.0f, 1 - 5 * mt);
    // Stays at 1 until about 1.87 seconds, then fades to 0 at 2.2, when drawing stops.
    const float alpha = clampf(3 * (2.2f - mt), 0, 1);
    const Color col = msg_color_.with_alpha(alpha);
    const int size = message_size(pop);
    const float tw = font_ ? font_->measure(msg_, float(size)).x : 0;
    // The marks stay inside the glass (they reach about 70 to the right).
    const float slash_x = std::min(620 + tw / 2 + 10, Round::GLASS.x + Round::GLASS.w - 70);
    // Drawn before the text, so the letters lie over the marks.
    look::claw_slashes(c, {slash_x, 260}, 70, msg_color_.with_alpha(0.45f * alpha), 3, 18);
    const float span = VIEW.x - 140;
    text(c, {0, 250}, msg_, float(size), col, span, MSG_OUTLINE.with_alpha(alpha), 16);
    draw_win_card(c, round, alpha, pop);
    if (!msg_sub_.empty()) {
        // The second line starts from a fixed 32, not from pop, so it holds still while the
        // message above it shrinks into place.
        const int sub = font_ ? text_fit::shrink_to_width(*font_, msg_sub_, 32,
                                                          text_fit::MESSAGE_MAX_W,
                                                          text_fit::MIN_LINE_SIZE)
                              : 32;
        text(c, {0, 298}, msg_sub_, float(sub), Color(1, 1, 1, alpha), span,
             MSG_OUTLINE.with_alpha(alpha), 10);
    }
}

void PlayView::draw_win_card(Canvas& c, const Round& round, float alpha, float pop) {
    // Needs RESULT as well as a win, so a message said in another state does not bring up the
    // card.
    if (round.last_won().empty() || round.state() != Round::State::RESULT) return;
    const size_t n = std::min<size_t>(2, round.last_won().size());
    const float ph = 104 * pop;
    TexturePtr pics[2];
    float widths[2] = {0, 0};
    float total = 0;
    for (size_t i = 0; i < n; ++i) {
        pics[i] = tex(round.last_won()[i]);
        // A missing picture keeps width 0 and is skipped below, and the height check prevents a
        // division by zero.
        if (pics[i] && pics[i]->height() > 0)
            widths[i] = ph * float(pics[i]->width()) / float(pics[i]->height());
        total += widths[i] + (i > 0 ? 14 : 0);
    }
    // The bottom edge is always at 214 - 34 + 28 = 208, so the card pops upwards and never down
    // into the message. Two pictures 100 wide give a total of 214 and a card 258 wide.
    const Rect card{620 - total / 2 - 22, 214 - ph - 34, total + 44, ph + 28};
    BoxStyle st;
    st.bg = Color(0.22f, 0.06f, 0.32f, 0.82f * alpha);
    st.border_width = 5;
    st.border = msg_color_.with_alpha(alpha);
    st.radius = 22;
    c.draw_style_box(card, st);
    float x = card.x + 22;
    for (size_t i = 0; i < n; ++i) {
        if (pics[i] && widths[i] > 0)
            c.draw_texture_rect(pics[i], Rect{x, card.y + 12, widths[i], ph},
                                Color(1, 1, 1, alpha));
        // Advances even past a missing picture, to match how total was summed.
        x += widths[i] + 14;
    }
}

bool PlayView::unlock_banner_visible() const {
    return !banner_id_.empty() && banner_t_ < ADV_BANNER_SEC;
}

void PlayView::draw_unlock_banner(Canvas& c, const Round& round) {
    if (!unlock_banner_visible()) return;
    const Machine& m = machines::get_machine(banner_id_);
    const float t = float(banner_t_);
    const float pop = 1 + 0.25f * std::max(0.0f, 1 - 4 * t);
    // Fades in over 0.2 seconds and out over the last 0.4. The 4.5 repeats ADV_BANNER_SEC, so the
    // two must change together.
    const float alpha = clampf(std::min(5 * t, 2.5f * (4.5f - t)), 0, 1);

    // Centred on the glass and never wider than it, so the pad beside the
    // glass does not cover its end.
    const float mid = Round::GLASS.x + Round::GLASS.w / 2;
    const float pw = std::min(760 * pop, Round::GLASS.w - 2 * 26), phh = 250 * pop;
    const Rect panel{mid - pw / 2, 400 - phh / 2, pw, phh};
    BoxStyle st;
    st.bg = Color(0.2f, 0.05f, 0.3f, 0.9f * alpha);
    st.border_width = 8;
    st.border = Color(1.0f, 0.82f, 0.25f, alpha);
    st.radius = 30;
    st.shadow_size = 26;
    st.shadow = Color(1.0f, 0.8f, 0.2f, 0.45f * alpha);
    c.draw_style_box(panel, st);

    // The texts keep to the room between the two pictures.
    float left = panel.x + 20, right = panel.x + panel.w - 20;
    // Each picture that is found narrows the room for the texts on its side. A missing one leaves
    // that side at the panel's inset of 20.
    for (size_t k = 0; k < std::min<size_t>(2, m.types.size()); ++k) {
        TexturePtr pic = tex(m.types[k].id);
        if (!pic) continue;
        const float h = 200 * pop;
        const float w = h * float(pic->width()) / float(std::max(1, pic->height()));
        const float x = k == 0 ? panel.x + 20 : panel.x + panel.w - 20 - w;
        // The pictures bob 6 pixels up and down, the second slightly out of step with the first.
        const float cy = 400 + 6 * std::sin(4 * float(round.time()) + float(k));
        c.draw_texture_rect(pic, Rect{x, cy - h / 2, w, h}, Color(1, 1, 1, alpha));
        if (k == 0)
            left = x + w;
        else
            right = x;
    }
    // Centred between the pictures, which need not be equally wide.
    const float room = right - left;
    auto fit = [&](const std::string& line, int size, float thickness) {
        // The outline takes up width too, so it is taken off the room. Without a font, or with no
        // room left, the line keeps its full size rather than being fitted to zero or less.
        if (!font_ || room <= thickness) return float(size);
        return float(text_fit::shrink_to_width(*font_, line, size, room - thickness,
                                               text_fit::MIN_LINE_SIZE));
    };

    const float span = left + right;  // from x 0: centred on the room's middle
    const float shine = 0.5f + 0.5f * std::sin(6 * float(round.time()));
    // The fade is set after the blend, since both golds are opaque and the blend would otherwise
    // ignore it.
    const Color gold = Color(1.0f, 0.88f, 0.3f).lerp(Color(1, 1, 0.85f), shine).with_alpha(alpha);
    // The thickness given to fit must equal the one drawn with. The line offsets from 400 scale
    // with pop, so the texts spread and settle together with the panel.
    text(c, {0, 400 - 30 * pop}, "UNLOCKED!", fit("UNLOCKED!", int(78 * pop), 18), gold, span,
          Color(0.45f, 0.15f, 0.0f, alpha), 18);
    text(c, {0, 400 + 34 * pop}, m.name, fit(m.name, int(30 * pop), 10), Color(1, 1, 1, alpha), span,
          Color(0.3f, 0.05f, 0.4f, alpha), 10);
    text(c, {0, 400 + 78 * pop}, "Play it from the menu!",
         fit("Play it from the menu!", int(24 * pop), 8),
          Color(0.7f, 1.0f, 1.0f, alpha), span, Color(0.1f, 0.2f, 0.4f, alpha), 8);
}
