-- Push tokens of users' devices. This build registers none, but sign-out
-- deactivates the device's token and the push function reads the active ones.

CREATE TABLE public.device_tokens (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    user_id uuid NOT NULL,
    token text NOT NULL,
    platform text,
    is_active boolean NOT NULL DEFAULT true,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    last_used_at timestamptz,
    CONSTRAINT device_tokens_user_id_fkey FOREIGN KEY (user_id) REFERENCES public.profiles (id) ON DELETE CASCADE,
    CONSTRAINT device_tokens_token_key UNIQUE (token)
);
CREATE INDEX device_tokens_user_active_idx ON public.device_tokens (user_id, is_active);

ALTER TABLE public.device_tokens ENABLE ROW LEVEL SECURITY;

-- A user sees and changes the tokens of their own devices only.
CREATE POLICY device_tokens_select ON public.device_tokens FOR SELECT TO authenticated
    USING (user_id = auth.uid());
CREATE POLICY device_tokens_insert ON public.device_tokens FOR INSERT TO authenticated
    WITH CHECK (user_id = auth.uid());
CREATE POLICY device_tokens_update ON public.device_tokens FOR UPDATE TO authenticated
    USING (user_id = auth.uid()) WITH CHECK (user_id = auth.uid());
CREATE POLICY device_tokens_delete ON public.device_tokens FOR DELETE TO authenticated
    USING (user_id = auth.uid());

-- Deactivates the caller's token; true when a token of theirs was active.
-- Runs as the caller, so another user's token is out of reach.
CREATE FUNCTION auth.deactivate_own_device_token(p_token text) RETURNS boolean
LANGUAGE sql VOLATILE SECURITY INVOKER SET search_path = public, pg_temp AS $$
    WITH changed AS (
        UPDATE public.device_tokens SET is_active = false, updated_at = now()
        WHERE token = p_token AND user_id = auth.uid() AND is_active
        RETURNING 1
    )
    SELECT count(*) > 0 FROM changed
$$;

CREATE FUNCTION public.deactivate_device_token_by_token(p_token text) RETURNS boolean
LANGUAGE sql VOLATILE SECURITY INVOKER SET search_path = public, pg_temp AS $$
    SELECT auth.deactivate_own_device_token(p_token)
$$;

-- The older name of the same operation, the sign-out's fall-back.
CREATE FUNCTION public.deactivate_device_token(p_token text) RETURNS boolean
LANGUAGE sql VOLATILE SECURITY INVOKER SET search_path = public, pg_temp AS $$
    SELECT auth.deactivate_own_device_token(p_token)
$$;

REVOKE ALL ON FUNCTION auth.deactivate_own_device_token(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION auth.deactivate_own_device_token(text) TO authenticated, service_role;
GRANT EXECUTE ON FUNCTION public.deactivate_device_token_by_token(text), public.deactivate_device_token(text)
    TO authenticated, service_role;
