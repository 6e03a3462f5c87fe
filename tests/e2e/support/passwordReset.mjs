// The sign-in card's password reset, step by step as a user goes through it.

/** From the forgot view: the reset token pasted, and the new-password form shown. */
export async function continueWithToken(page, token) {
  await page.getByLabel('Reset Token').fill(token)
  await page.getByRole('button', { name: 'Continue with Token' }).click()
  await page.getByRole('heading', { name: 'Reset Password' }).waitFor()
}

/** From the sign-in form: "Forgot password?", then the token as above. */
export async function openResetForm(page, token) {
  await page.getByRole('link', { name: 'Forgot password?' }).click()
  await continueWithToken(page, token)
}

/** In the new-password form: both fields filled and "Reset Password" pressed. */
export async function submitNewPassword(page, password, confirmation = password) {
  await page.getByLabel('New Password').fill(password)
  await page.getByLabel('Confirm Password').fill(confirmation)
  await page.getByRole('button', { name: 'Reset Password' }).click()
}
