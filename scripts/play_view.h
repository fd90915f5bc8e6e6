// The play screen as the player sees it: the machine scene (background, pile,
// claw, glass), the HUD, the pop-up message with its win card, the unlock
// banner, the themed effects and the confetti. It draws from a const Round
// and keeps only what is its own: messages, banner, particles and pictures.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/canvas.h"
#include "engine/canvas_geom.h"
#include "engine/font.h"
#include "engine/image.h"
#include "engine/rng.h"
#include "engine/types.h"
#include "scripts/round.h"

class PlayView {
public:
    // Themed effect particle and confetti piece.
    struct FxParticle {
        Vec2 p;
        float s = 1, ph = 0, life = 0;
        int dir = 1;
        float hue = 0;
    };
    struct ConfettiPiece {
        Vec2 p, v;
        Color c;
        float r = 0, w = 0, life = 0, sz = 0;
    };

    static constexpr float PLUSH_PX = 175.0f;
    static constexpr Vec2 CLAW_PIVOT{125, 100};
    static constexpr float CLAW_CUT = 126.0f;
    static constexpr double ADV_BANNER_SEC = 4.5;

    // Effects draw from rng, the round's own, so seeded games repeat frame
    // for frame.
    PlayView(Rng& rng, const FontPtr& font) : rng_(rng), font_(font) {}

    // Nothing is decoded before it is drawn; this only forgets what was.
    void load_textures();
    // A machine's background and sprites start decoding on the loader
    // threads; the previous machine's are let go.
    void load_machine_textures(const Machine& m);
    // A machine's background and sprites.
    static std::vector<std::string> pictures_of(const Machine& m);
    // Takes those pictures now (decoded already), not at the first draw.
    void hold_machine_textures(const Machine& m);
    // A picture by key ("bg", "bg_" + machine id, a stuffie type id, the
    // claw's four), decoded on first use; null when the key names none.
    TexturePtr tex(const std::string& key) const;

    // What the round reports.
    void say(const std::string& text, const std::string& sub, Color col);
    void burst(Vec2 at, int count);
    void show_banner(const std::string& machine_id);
    void hide_banner() { banner_t_ = 99; }
    void clear_effects();

    // The message and banner clocks; run before the round's tick.
    void advance_clocks(double delta);
    // Particles and confetti; run after the round's tick.
    void update(double delta, const Round& round);
    void draw(Canvas& c, const Round& round);
    // The message's frames while it pops in, at 60 a second from `first`
    // seconds on, into `c` (a canvas of w x h pixels that is thrown away),
    // so the sizes its canvas will pick for them are asked for now.
    void draw_message_pop(GeometryCanvas& c, const Round& round, int w, int h, double first);
    // Hands the renderer the backdrop `m`'s first frame will draw over `bg`
    // (its picture), so the renderer can make it ahead; at the round's clock
    // now, which a machine's start goes on from.
    static void preload_backdrop(Canvas& c, const Machine& m, const TexturePtr& bg,
                                 const Round& round);

    const std::string& msg() const { return msg_; }
    const std::string& msg_sub() const { return msg_sub_; }
    Color msg_color() const { return msg_color_; }
    double msg_t() const { return msg_t_; }
    const std::string& banner_id() const { return banner_id_; }
    double banner_t() const { return banner_t_; }
    bool unlock_banner_visible() const;
    const std::vector<FxParticle>& fx() const { return fx_; }
    const std::vector<ConfettiPiece>& confetti() const { return confetti_; }

    // How many particles a machine's effect keeps alive.
    static int fx_want(const std::string& kind);
    // The sizes the HUD title and the message are drawn at.
    int title_size(const std::string& title) const;
    int message_size(float pop) const;
    // The time panel's text and colour for the round's state.
    static std::string time_text(const Round& round);
    static Color time_color(const Round& round);
    // Where a stuffie's picture goes when it stands on p at depth scale ds.
    Rect plush_rect(const RoundData::PileStuffie& s, Vec2 p, float ds) const;

private:
    friend struct PlayViewTestHook;

    void update_fx(double delta, const Machine& m);
    void update_confetti(double delta);
    void draw_plush(Canvas& c, const RoundData::PileStuffie& s, Vec2 p, float ds, bool shadow,
                    Vec2 squash = {1, 1});
    void draw_claw(Canvas& c, const Round& round, Vec2 cs, float ds);
    // The claw's sway angle this frame, and where load i of n hangs from it.
    static float claw_sway(const Round& round);
    static Vec2 load_point(const Round& round, size_t i, size_t n);
    // READY: the halo round the stuffie a drop would grab and the drop line
    // (scripts/landing_cue.*).
    void draw_landing_cue(Canvas& c, const Round& round, Vec2 cs, float ds);
    // Stuffies on their way out of the claw (scripts/prize_fall.*): noticed
    // after each tick, the prizes drawn falling into the chute during RESULT,
    // slipped ones falling onto the pile.
    void note_falls(const Round& round);
    void draw_prize_fall(Canvas& c, const Round& round);
    // Draws pile stuffie s, which may still be falling from the claw.
    void draw_pile_stuffie(Canvas& c, const Round& round, const RoundData::PileStuffie& s);
    void draw_prong(Canvas& c, const TexturePtr& t, Vec2 origin, float scale, Vec2 pivot_px,
                    Vec2 tex_off_px, float ang);
    void draw_glass(Canvas& c, const Round& round);
    void draw_fx(Canvas& c, const Round& round);
    void draw_confetti(Canvas& c);
    void draw_hud(Canvas& c, const Round& round);
    void draw_message(Canvas& c, const Round& round) { draw_message_at(c, round, msg_t_); }
    void draw_message_at(Canvas& c, const Round& round, double msg_t);
    void draw_win_card(Canvas& c, const Round& round, float alpha, float pop);
    void draw_unlock_banner(Canvas& c, const Round& round);
    void text(Canvas& c, Vec2 pos, const std::string& text, float size, Color col, float span = -1,
              Color outline = Color::transparent(), float thickness = 8);

    Rng& rng_;
    const FontPtr& font_;  // the game's, loaded before the view is made
    mutable std::map<std::string, TexturePtr> tex_;  // filled by tex()
    std::vector<FxParticle> fx_;
    std::vector<ConfettiPiece> confetti_;
    std::string msg_, msg_sub_;
    Color msg_color_ = Color::white();
    double msg_t_ = 99;
    std::string banner_id_;
    double banner_t_ = 99;
    // The claw's load as last drawn, and the state then.
    struct Held {
        RoundData::PileStuffie s;
        Vec2 at;       // where it hung under the claw
        float ds = 1;  // the depth scale it hung at
    };
    std::vector<Held> held_;
    Round::State held_state_ = Round::State::READY;
    std::vector<RoundData::PileStuffie> fallen_;  // the last award's prizes
    struct SlipFall {
        int uid = 0;
        Vec2 from;
        float from_ds = 1;
        double at = 0;  // the play clock when it let go
    };
    std::vector<SlipFall> slip_falls_;
};
