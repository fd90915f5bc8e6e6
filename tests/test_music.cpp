// The music player's state machine on a hand-driven clock: cross-fades,
// ducking, switching off and on, and the web lock.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio.h"
#include "engine/timer.h"
#include "scripts/music.h"
#include "scripts/sfx.h"
#include "support/game_harness.h"

namespace {

// A second of quiet looping tone stands in for each track file.
AudioSourcePtr fake_track(int16_t level) {
    auto s = AudioSource::pcm16(std::vector<int16_t>(22050, level), 22050);
    s->loop = true;
    return s;
}

class MusicTest : public ::testing::Test {
protected:
    void SetUp() override {
        music._streams["menu"] = menu;
        music._streams["game"] = game;
    }
    void advance(double seconds) {
        // Frame by frame, as the main loop would.
        for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60)
            clock.update(std::min(1.0 / 60, seconds - t));
    }
    AudioPlayer& p(int i) { return *music.players[size_t(i)]; }

    Mixer mixer{48000};
    Scheduler clock;
    Music music{&clock, &mixer};
    AudioSourcePtr menu = fake_track(100), game = fake_track(200);
};

}  // namespace

TEST_F(MusicTest, StartsSilentOnTheMusicBus) {
    ASSERT_EQ(music.players.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(p(i).bus(), "Music");
        EXPECT_DOUBLE_EQ(p(i).volume_db(), Music::SILENT_DB);
        EXPECT_FALSE(p(i).is_playing());
    }
    EXPECT_EQ(music.current, "");
    EXPECT_TRUE(music.enabled);
    EXPECT_TRUE(music.unlocked);  // not a web build
    EXPECT_EQ(music._active, 0);
}

TEST_F(MusicTest, TargetLevels) {
    EXPECT_DOUBLE_EQ(music.target_db(), -14.0);
    music.current = "menu";
    EXPECT_DOUBLE_EQ(music.target_db(), -13.0);
    music.ducked = true;
    EXPECT_DOUBLE_EQ(music.target_db(), -16.0);
    music.current = "game";
    music.ducked = false;
    EXPECT_DOUBLE_EQ(music.target_db(), -18.0);
}

TEST_F(MusicTest, FirstTrackFadesInOnTheOtherPlayer) {
    music.play_track("menu");
    EXPECT_EQ(music._active, 1);
    EXPECT_EQ(p(1).source(), menu);
    EXPECT_TRUE(p(1).is_playing());
    advance(0.6);
    EXPECT_NEAR(p(1).volume_db(), (-60.0 - 13.0) / 2, 0.3);  // linear in dB
    advance(0.7);
    EXPECT_DOUBLE_EQ(p(1).volume_db(), -13.0);
    EXPECT_TRUE(music.is_playing_track("menu"));
    EXPECT_FALSE(music.is_playing_track("game"));
}

TEST_F(MusicTest, DuckLowersTheSameTrackWithoutRestart) {
    music.play_track("menu");
    advance(1.3);
    music.play_track("menu", true);
    EXPECT_EQ(music._active, 1);
    advance(0.3);
    EXPECT_NEAR(p(1).volume_db(), -14.5, 0.1);
    advance(0.31);
    EXPECT_DOUBLE_EQ(p(1).volume_db(), -16.0);
    EXPECT_EQ(p(1).plays(), 1u);  // never restarted
    EXPECT_EQ(p(0).plays(), 0u);
    EXPECT_TRUE(music.ducked);

    music.play_track("menu");
    advance(0.61);
    EXPECT_DOUBLE_EQ(p(1).volume_db(), -13.0);
    EXPECT_EQ(p(1).plays(), 1u);
}

TEST_F(MusicTest, SwitchCrossFadesOverFadeSec) {
    music.play_track("menu");
    advance(1.3);
    music.play_track("game");
    EXPECT_EQ(music._active, 0);
    EXPECT_EQ(p(0).source(), game);
    EXPECT_EQ(p(0).plays(), 1u);
    advance(0.6);
    EXPECT_NEAR(p(0).volume_db(), (-60.0 - 18.0) / 2, 0.3);
    EXPECT_NEAR(p(1).volume_db(), (-13.0 - 60.0) / 2, 0.3);
    EXPECT_TRUE(p(1).is_playing());
    advance(0.61);
    EXPECT_DOUBLE_EQ(p(0).volume_db(), -18.0);
    EXPECT_DOUBLE_EQ(p(1).volume_db(), Music::SILENT_DB);
    EXPECT_FALSE(p(1).is_playing());  // stopped at the end of its fade
    EXPECT_TRUE(music.is_playing_track("game"));
}

TEST_F(MusicTest, QuickSwitchBackRestartsOnThePlayerThatWasFadingOut) {
    music.play_track("menu");
    advance(1.3);
    music.play_track("game");
    advance(0.3);
    music.play_track("menu");
    EXPECT_EQ(music._active, 1);
    EXPECT_EQ(p(1).plays(), 2u);  // from the beginning again
    advance(1.3);                 // its old pending stop was cancelled
    EXPECT_TRUE(p(1).is_playing());
    EXPECT_DOUBLE_EQ(p(1).volume_db(), -13.0);
    EXPECT_FALSE(p(0).is_playing());
}

TEST_F(MusicTest, OffThenOnWithinHalfASecond) {
    music.play_track("menu");
    advance(1.3);
    music.set_enabled(false);
    EXPECT_EQ(music.current, "menu");
    EXPECT_FALSE(music.is_playing_track("menu"));  // disabled, though still audible
    advance(0.25);
    const double mid = p(1).volume_db();
    EXPECT_NEAR(mid, (-13.0 - 60.0) / 2, 0.5);
    music.set_enabled(true);
    // Restarted from its beginning on the other player...
    EXPECT_EQ(music._active, 0);
    EXPECT_EQ(p(0).source(), menu);
    EXPECT_EQ(p(0).plays(), 1u);
    // ...while the one still fading out goes to silence over FADE_SEC.
    advance(0.6);
    EXPECT_NEAR(p(1).volume_db(), (mid - 60.0) / 2, 0.5);
    EXPECT_TRUE(p(1).is_playing());
    advance(0.61);
    EXPECT_FALSE(p(1).is_playing());
    EXPECT_DOUBLE_EQ(p(0).volume_db(), -13.0);
    EXPECT_TRUE(music.is_playing_track("menu"));
}

TEST_F(MusicTest, EnablingWhileEnabledDoesNotRestart) {
    music.play_track("game");
    advance(1.3);
    music.set_enabled(true);
    EXPECT_EQ(p(1).plays(), 1u);
    EXPECT_EQ(music._active, 1);
}

TEST_F(MusicTest, DisabledRequestIsRememberedForEnabling) {
    music.set_enabled(false);
    music.play_track("game", true);
    EXPECT_EQ(music.current, "game");
    EXPECT_TRUE(music.ducked);
    EXPECT_FALSE(p(0).is_playing());
    EXPECT_FALSE(p(1).is_playing());
    EXPECT_FALSE(music.is_playing_track("game"));
    music.set_enabled(true);
    EXPECT_TRUE(music.is_playing_track("game"));
    advance(1.3);
    EXPECT_DOUBLE_EQ(music.active_player()->volume_db(), -21.0);
}

TEST_F(MusicTest, UnknownTrackChangesNothing) {
    music.play_track("menu", true);
    music.play_track("credits");
    EXPECT_EQ(music.current, "menu");
    EXPECT_TRUE(music.ducked);
    EXPECT_EQ(music._active, 1);
    EXPECT_EQ(music.stream_for("credits"), nullptr);
    EXPECT_FALSE(music._streams.count("credits"));
}

TEST_F(MusicTest, FailedLoadLeavesThePlayerSilent) {
    music._streams["game"] = nullptr;  // a load that failed stays failed
    music.play_track("game");
    EXPECT_FALSE(music.active_player()->is_playing());
    EXPECT_FALSE(music.is_playing_track("game"));
    EXPECT_TRUE(music._streams.count("game"));
    EXPECT_EQ(music.stream_for("game"), nullptr);
}

TEST_F(MusicTest, StopMusicFadesOutAndKeepsTheRequest) {
    music.play_track("menu");
    advance(1.3);
    music.stop_music();
    advance(0.51);
    EXPECT_FALSE(p(1).is_playing());
    EXPECT_EQ(music.current, "menu");
}

TEST_F(MusicTest, LockedUntilTheFirstPress) {
    music.unlocked = false;  // as on a web build
    music.play_track("menu");
    advance(0.4);
    const double before = p(1).volume_db();

    InputEvent release = InputEvent::key_event(Key::SPACE, false);
    InputEvent motion = InputEvent::mouse_motion({10, 10});
    InputEvent repeat = InputEvent::key_event(Key::SPACE, true, true);
    music.on_input(release);
    music.on_input(motion);
    music.on_input(repeat);
    EXPECT_FALSE(music.unlocked);

    InputEvent press = InputEvent::key_event(Key::SPACE, true);
    music.on_input(press);
    EXPECT_TRUE(music.unlocked);
    EXPECT_FALSE(press.handled);  // seen, never consumed
    EXPECT_EQ(p(1).plays(), 2u);  // the track restarts from its beginning
    EXPECT_EQ(p(0).plays(), 0u);
    advance(0.4);
    EXPECT_NEAR(p(1).volume_db(), (before - 13.0) / 2, 0.5);  // to the target over 0.8 s
    advance(0.41);
    EXPECT_DOUBLE_EQ(p(1).volume_db(), -13.0);

    music.on_input(press);  // later presses change nothing
    EXPECT_EQ(p(1).plays(), 2u);
}

TEST_F(MusicTest, PressesOfEveryKindUnlock) {
    const InputEvent presses[] = {
        InputEvent::mouse_button(MouseButton::LEFT, true, {5, 5}),
        InputEvent::touch(0, true, {5, 5}),
        InputEvent::pad_button_event(PadButton::A, true),
    };
    for (const InputEvent& e : presses) {
        music.unlocked = false;
        music.on_input(e);
        EXPECT_TRUE(music.unlocked);
    }
}

TEST_F(MusicTest, UnlockWithMusicOffOnlyUnlocks) {
    music.unlocked = false;
    music.set_enabled(false);
    music.play_track("menu");
    music.unlock();
    EXPECT_TRUE(music.unlocked);
    EXPECT_EQ(p(0).plays(), 0u);
    EXPECT_EQ(p(1).plays(), 0u);
    EXPECT_FALSE(p(0).is_playing());
    EXPECT_FALSE(p(1).is_playing());
}

TEST(MusicDetached, LevelsJumpWithoutAScheduler) {
    Mixer mixer{48000};
    Music music{nullptr, &mixer};
    music._streams["menu"] = fake_track(100);
    music._streams["game"] = fake_track(200);
    music.play_track("menu");
    EXPECT_DOUBLE_EQ(music.active_player()->volume_db(), -13.0);
    music.play_track("game");
    EXPECT_FALSE(music.players[1]->is_playing());
    EXPECT_DOUBLE_EQ(music.players[0]->volume_db(), -18.0);
}

TEST(MusicBus, FallsBackToMasterWithoutAMusicBus) {
    // Every mixer has a "Music" bus; a player asked for a missing bus lands on Master.
    Mixer mixer{48000};
    AudioPlayer p("Nope", &mixer);
    EXPECT_EQ(p.bus(), "Master");
}

// The game root's side: both players made at start-up (the effects and the
// first track once the first picture is shown), the music asked for by the
// screens, effects played by name, and the music's first look at input.
TEST(GameAudio, StartUpMakesBothAndTheMenuPlaysItsTrack) {
    GameHarness h;  // starts on the menu
    ASSERT_TRUE(h->music());
    EXPECT_EQ(h->music()->enabled, h->music_on());
    EXPECT_FALSE(h->sfx()) << "synthesised after the first picture";
    EXPECT_EQ(h->music()->current, "") << "no track before the first picture";
    h.step(1.0 / 60, 1);  // the first picture
    EXPECT_FALSE(h->sfx());
    h.step(1.0 / 60, 1);
    ASSERT_TRUE(h->sfx());
    EXPECT_EQ(h->music()->current, "menu");
    h.step(1.0 / 60, 90);  // the fade-in runs on the main loop
    EXPECT_TRUE(h->music()->is_playing_track("menu"));
    EXPECT_DOUBLE_EQ(h->music()->active_player()->volume_db(), -13.0);
}

TEST(GameAudio, SfxPlaysByNameThroughTheEffectsPlayer) {
    GameHarness h;
    h.step(1.0 / 60, 2);  // made once the first picture is shown
    h->play_sound("coin");
    EXPECT_EQ(h->sfx()->_next, 1);
    EXPECT_EQ(h->sfx()->_players[0]->source(), h->sfx()->_streams["coin"]);
    h->play_sound("no such sound");
    EXPECT_EQ(h->sfx()->_next, 1);
    game_of(h.game()).sfx().reset();
    h->play_sound("coin");  // no effects player: nothing happens
}

TEST(GameAudio, TheMusicSeesAPressBeforeAnythingElse) {
    GameHarness h;
    h->music()->unlocked = false;  // as on a web build
    h.press(Key::ESCAPE);
    EXPECT_TRUE(h->music()->unlocked);
}
