-- The issue lists read thousands of rows at a time. The same read rule, with
-- the caller's role and id taken once a statement rather than once a row (each
-- read of the token's claims parses them again).
DROP POLICY issues_select ON public.issues;
CREATE POLICY issues_select ON public.issues FOR SELECT TO authenticated
    USING ((SELECT auth.is_staff()) OR building_manager_id = (SELECT auth.uid())
           OR elevator_id IN (SELECT auth.my_elevator_ids()));

-- The history reads a page at a time, newest first with the id between issues
-- of one instant: the first page of a firm's resolved issues without sorting
-- every one of them.
CREATE INDEX issues_resolved_newest_idx ON public.issues ((coalesce(end_time, resolved_at, reported_at)) DESC, id)
    WHERE status = 'resolved';
