// The path's last gift killed at random moments: a child process enters the
// hub after winning mission 8 and is killed with SIGKILL somewhere around the
// gift; the store file then holds the whole gift (coins, cross, hammer and the
// unlimited-lives period) or none of it.
#include "support/CarnivalHubFixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <random>

namespace {

struct Gift {
    int coin, cross, hammer, livesPeriod;
};

} // namespace

TEST_F(CarnivalHubTest, APathGiftKilledMidwayIsKeptWholeOrNotAtAll)
{
    std::mt19937 rng(8);
    std::uniform_real_distribution<double> moment(2.0, 2.9); // the gift comes 2.4 s after entry
    int granted = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        auto& store = engine::PlayerStore::getInstance();
        store.close();
        std::filesystem::remove(storePath);
        store.open(storePath);
        store.setIntegerForKey("coin", 5);
        TimeRecorder::recordCurrentDate(Carnival::kDateKey);
        store.flush();
        PropSystem::resetInstance();
        const double at = moment(rng);

        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            setRun(true, true, 8, 9);
            enter();
            wait(at);
            raise(SIGKILL);
            _exit(1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        const Gift got{saved("coin"), saved("tool_1"), saved("tool_0"), saved("timeOver")};
        const bool whole = got.coin == 35 && got.cross == 1 && got.hammer == 1 && got.livesPeriod == 7200;
        const bool none = got.coin == 5 && got.cross == -1000 && got.hammer == -1000 && got.livesPeriod == -1000;
        EXPECT_TRUE(whole || none) << "at " << at << ": coin " << got.coin << ", cross " << got.cross << ", hammer "
                                   << got.hammer << ", timeOver " << got.livesPeriod;
        granted += whole;
    }
    // Both sides of the gift were hit.
    EXPECT_GT(granted, 0);
    EXPECT_LT(granted, 20);
}
