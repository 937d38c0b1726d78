-- A maintenance's start is announced once to each recipient. The sender's
-- own check reads only the notifications its row rules show it (its own), so
-- the rule that keeps a second notice out lives here.
CREATE UNIQUE INDEX notifications_one_start_notice_idx ON public.notifications (user_id, related_id)
    WHERE type = 'maintenanceStarted' AND related_id IS NOT NULL;
